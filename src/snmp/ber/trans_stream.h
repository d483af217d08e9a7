// The "TransStream" codec component: BER encoder and decoder of SNMPv1/v2c
// messages. Its factory registers itself in the stream codec registry when the
// library is loaded, so the registry's entry points work without set-up.
#pragma once

#include "framework/stream_registry.h"

inline constexpr char kTransStreamName[] = "TransStream";

// The component's static factory (registered at load time).
ILusTransStreamFactory* lus_get_trans_stream_factory() noexcept;
