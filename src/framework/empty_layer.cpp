// Keeps a layer's object library non-empty while it has no sources of its own.
namespace zil_detail { [[maybe_unused]] static int empty_layer_marker; }
