// Encode and decode of a typical GetNext request (the five marker-supply
// columns of one walk step) and of a 20-binding response, with our codec and
// with Net-SNMP's snmp_build/snmp_parse on the same messages.
//
// `bench_ber anchor [rounds]` instead times the decode of the 20-binding
// response in interleaved rounds, each side reading every decoded name and
// value into a checksum (so a decoder that defers work pays for it here).
// `bench_ber profile fresh|in-place|netsnmp [n]` runs one side of it alone.
//
// Our headers come first: Net-SNMP's <syslog.h> defines LOG_* macros.
#include "framework/stream_registry.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/ber/trans_stream.h"
#include "snmp/model/oid.h"
#include "snmp/model/packet.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/value.h"
#include "snmp/model/varbind.h"
#include "snmp/model/varbind_list.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One binding of the messages: OID arcs and a value.
struct Binding {
    // Net-SNMP's own arc type, so its builder can take the vector as it is, while our_pdu turns it
    // into dotted text first.
    std::vector<oid> name;
    // Chooses which of the next two fields counts: number for integers, counters and time ticks,
    // text for octet strings and OIDs, neither for ASN_NULL.
    std::uint8_t tag;
    long number;
    // The raw characters of an octet string, or the dotted form of an OID value.
    std::string text;
};

// strtoul stops at the dot and strchr finds where the next arc begins, so "1.3.6" gives {1, 3, 6}.
// An empty string still gives one arc, 0, and so does a trailing dot, because a number is pushed
// before the end is tested.
std::vector<oid> arcs(const std::string& dotted) {
    std::vector<oid> out;
    for (const char* p = dotted.c_str(); p != nullptr;) {
        out.push_back(std::strtoul(p, nullptr, 10));
        p = std::strchr(p, '.');
        if (p != nullptr) ++p;
    }
    return out;
}

// The inverse of arcs for plain dotted text: {1, 3, 6} gives "1.3.6", and an empty vector gives an
// empty string.
std::string dotted(const std::vector<oid>& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) out += (i ? "." : "") + std::to_string(name[i]);
    return out;
}

// GetNext of the five prtMarkerSupplies columns, as one step of a table walk.
std::vector<Binding> getnext_bindings() {
    std::vector<Binding> out;
    for (int column : {4, 5, 6, 8, 9}) {
        // A request carries no values. With ASN_NULL none of the setters in our_pdu runs, and
        // netsnmp_pdu_of passes a null pointer with size 0.
        out.push_back({arcs("1.3.6.1.2.1.43.11.1.1." + std::to_string(column) + ".1.1"), ASN_NULL, 0, ""});
    }
    return out;
}

// A 20-binding response: texts, integers, counters, time ticks, an OID.
std::vector<Binding> response_bindings() {
    std::vector<Binding> out;
    for (int i = 1; i <= 20; ++i) {
        // The last arc is i, so all names differ even though the column repeats every six
        // bindings: i = 5 gives "...1.6.5" and i = 6 gives "...1.1.6".
        const std::vector<oid> name = arcs("1.3.6.1.2.1.25.3.2.1." + std::to_string(i % 6 + 1) + "." + std::to_string(i));
        // Twenty bindings over five cases give four of each kind.
        switch (i % 5) {
        case 0: out.push_back({name, ASN_OCTET_STR, 0, "Black Toner Cartridge " + std::to_string(i)}); break;
        // The values run from 10000 (i = 1) to 160000 (i = 16), so their BER contents take two or
        // three bytes: 60000 needs a leading zero byte to stay positive.
        case 1: out.push_back({name, ASN_INTEGER, 10000L * i, ""}); break;
        case 2: out.push_back({name, ASN_COUNTER, 123456789L + i, ""}); break;
        case 3: out.push_back({name, ASN_TIMETICKS, 4000000L + i, ""}); break;
        default: out.push_back({name, ASN_OBJECT_ID, 0, "1.3.6.1.2.1.25.3.1.5"}); break;
        }
    }
    return out;
}

// ---- our codec --------------------------------------------------------------

ILusPdu* our_pdu(std::int32_t type, const std::vector<Binding>& bindings) {
    // Builds the message through the codec's own interface. The caller releases the returned PDU.
    ILusPdu* pdu = lus_create_pdu();
    pdu->set_type(type);
    // The same request id as in netsnmp_pdu_of. It has to match there, as do the community and
    // version, or the two encoders would not be doing the same work.
    pdu->set_request_id(4711);
    for (const Binding& b : bindings) {
        ILusValue* value = lus_create_value(b.tag);
        // Binding holds a long, so each number is narrowed to the 32 bits of its SNMP type. The
        // largest one used, 123456806, fits both casts.
        if (b.tag == ASN_INTEGER) value->set_int32(static_cast<std::int32_t>(b.number));
        if (b.tag == ASN_COUNTER || b.tag == ASN_TIMETICKS) value->set_uint32(static_cast<std::uint32_t>(b.number));
        if (b.tag == ASN_OCTET_STR) value->set_bytes(b.text.data(), b.text.size());
        if (b.tag == ASN_OBJECT_ID) value->set_text(b.text.c_str());
        pdu->add(lus_create_oid_text(dotted(b.name).c_str()), value);
    }
    return pdu;
}

ILusSnmpTarget* our_target() {
    // Version and community mirror what netsnmp_pdu_of puts into its PDU. The caller releases the
    // target.
    ILusSnmpTarget* target = lus_create_target(ILusSnmpTarget::KIND_COMMUNITY);
    target->set_version(ILusSnmpTarget::VERSION_1);
    target->set_max_message_size(1400);
    target->as_community()->set_community("public");
    return target;
}

// Encodes once, outside any measurement. The parse benchmarks of both sides get their input from
// here, so they decode identical bytes.
std::vector<std::uint8_t> our_bytes(std::int32_t type, const std::vector<Binding>& bindings) {
    ILusPdu* pdu = our_pdu(type, bindings);
    ILusSnmpTarget* target = our_target();
    ILusRawPacket* raw = lus_create_raw_packet();
    NLusTransStream::encode(lus_get_stream_registry(), pdu, target, raw, nullptr);
    // The bytes are copied out while the raw packet still exists, since content_start() points to
    // data reached through it.
    std::vector<std::uint8_t> out(raw->content_start(), raw->content_start() + raw->content_length());
    raw->release();
    target->release();
    pdu->release();
    return out;
}

void encode_ours(benchmark::State& state, std::int32_t type, const std::vector<Binding>& bindings) {
    // All objects are made before the loop and reused, so the timing covers the encoding alone and
    // not the building of the PDU.
    ILusPdu* pdu = our_pdu(type, bindings);
    ILusSnmpTarget* target = our_target();
    ILusRawPacket* raw = lus_create_raw_packet();
    CLusStreamRegistry* registry = lus_get_stream_registry();
    for (auto _ : state) {
        if (NLusTransStream::encode(registry, pdu, target, raw, nullptr) != 0) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(raw->content_start());
    }
    // Every iteration encodes the same PDU, so the length left by the last one stands for all. It
    // must be read before raw is released.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw->content_length()));
    raw->release();
    target->release();
    pdu->release();
}

// `reuse`: decode into the same PDU every time, as a session decodes a reply
// into its request; otherwise into fresh objects.
void decode_ours(benchmark::State& state, const std::vector<std::uint8_t>& bytes, bool reuse) {
    ILusRawPacket* raw = lus_create_raw_packet();
    // The block comes from malloc because attach is told OWNER_MALLOC below. It is not freed in
    // this function.
    auto* block = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    raw->attach(block, bytes.size(), ILusRawPacket::OWNER_MALLOC);
    CLusStreamRegistry* registry = lus_get_stream_registry();
    ILusPdu* kept = lus_create_pdu();
    ILusSnmpTarget* target = our_target();
    for (auto _ : state) {
        // Without reuse, creating and releasing the PDU fall inside the timed loop, matching
        // parse_netsnmp, which also makes and frees a PDU in each iteration.
        ILusPdu* pdu = reuse ? kept : lus_create_pdu();
        if (NLusTransStream::decode(registry, raw, pdu, target, -1) != 0) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pdu->get_varbind_list());
        if (!reuse) pdu->release();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    target->release();
    kept->release();
    raw->release();
}

// ---- Net-SNMP ---------------------------------------------------------------

netsnmp_pdu* netsnmp_pdu_of(int command, const std::vector<Binding>& bindings) {
    netsnmp_pdu* pdu = snmp_pdu_create(command);
    pdu->version = SNMP_VERSION_1;
    // snmp_free_pdu frees the community, so it must be a heap copy and not the literal. The length
    // below leaves out the terminating zero.
    pdu->community = reinterpret_cast<u_char*>(strdup("public"));
    pdu->community_len = 6;
    pdu->reqid = 4711;
    pdu->errstat = 0;
    pdu->errindex = 0;
    for (const Binding& b : bindings) {
        // number and value_oid live in the loop body because data may point into them until
        // snmp_pdu_add_variable has copied the value.
        long number = b.number;
        std::vector<oid> value_oid = b.tag == ASN_OBJECT_ID ? arcs(b.text) : std::vector<oid>();
        const void* data = nullptr;
        size_t size = 0;
        if (b.tag == ASN_INTEGER || b.tag == ASN_COUNTER || b.tag == ASN_TIMETICKS) {
            data = &number;
            size = sizeof number;
        } else if (b.tag == ASN_OCTET_STR) {
            data = b.text.data();
            size = b.text.size();
        } else if (b.tag == ASN_OBJECT_ID) {
            data = value_oid.data();
            // A value's size is given in bytes, whereas the name below is given as a count of
            // arcs. The ten arcs of the OID value make 10 * sizeof(oid).
            size = value_oid.size() * sizeof(oid);
        }
        snmp_pdu_add_variable(pdu, b.name.data(), b.name.size(), b.tag, data, size);
    }
    return pdu;
}

void build_netsnmp(benchmark::State& state, int command, const std::vector<Binding>& bindings) {
    netsnmp_pdu* pdu = netsnmp_pdu_of(command, bindings);
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_1;
    // snmp_build may enlarge the buffer, so it gets the addresses of both packet and capacity. The
    // free after the loop has to use the current pointer, not an earlier copy.
    size_t capacity = 1400;
    auto* packet = static_cast<u_char*>(std::malloc(capacity));
    size_t written = 0;
    for (auto _ : state) {
        // The offset counts the bytes already in the buffer and must restart at zero, or each
        // message would be added to the one before. After the call it is the length of the
        // message.
        size_t offset = 0;
        if (snmp_build(&packet, &capacity, &offset, &session, pdu) != 0) state.SkipWithError("snmp_build failed");
        written = offset;
        benchmark::DoNotOptimize(packet);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
    std::free(packet);
    snmp_free_pdu(pdu);
}

void parse_netsnmp(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    // snmp_parse takes a pointer to non-const bytes, so it works on a private copy.
    std::vector<std::uint8_t> copy = bytes;
    netsnmp_session session;
    std::memset(&session, 0, sizeof session);
    // With the default version the session does not insist on one, and the version found in the
    // message is accepted.
    session.version = SNMP_DEFAULT_VERSION;
    for (auto _ : state) {
        netsnmp_pdu* pdu = snmp_pdu_create(0);
        if (snmp_parse(nullptr, &session, pdu, copy.data(), copy.size()) != 0) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(pdu->variables);
        snmp_free_pdu(pdu);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Built once, before main runs, and shared by both sides so that their encoders start from the
// same bindings.
const std::vector<Binding> kGetNext = getnext_bindings();
const std::vector<Binding> kResponse = response_bindings();

void BM_Ours_Encode_GetNext(benchmark::State& s) { encode_ours(s, ILusPdu::PDU_GETNEXT, kGetNext); }
void BM_NetSnmp_Build_GetNext(benchmark::State& s) { build_netsnmp(s, SNMP_MSG_GETNEXT, kGetNext); }
// our_bytes runs while the arguments are evaluated, before the timed loop begins, so encoding is
// not counted in the decode figures.
void BM_Ours_Decode_GetNext(benchmark::State& s) { decode_ours(s, our_bytes(ILusPdu::PDU_GETNEXT, kGetNext), false); }
void BM_NetSnmp_Parse_GetNext(benchmark::State& s) { parse_netsnmp(s, our_bytes(ILusPdu::PDU_GETNEXT, kGetNext)); }
void BM_Ours_Encode_Response20(benchmark::State& s) { encode_ours(s, ILusPdu::PDU_RESPONSE, kResponse); }
void BM_NetSnmp_Build_Response20(benchmark::State& s) { build_netsnmp(s, SNMP_MSG_RESPONSE, kResponse); }
void BM_Ours_Decode_Response20(benchmark::State& s) {
    decode_ours(s, our_bytes(ILusPdu::PDU_RESPONSE, kResponse), false);
}
void BM_Ours_DecodeInPlace_Response20(benchmark::State& s) {
    decode_ours(s, our_bytes(ILusPdu::PDU_RESPONSE, kResponse), true);
}
void BM_NetSnmp_Parse_Response20(benchmark::State& s) { parse_netsnmp(s, our_bytes(ILusPdu::PDU_RESPONSE, kResponse)); }


// ---- interleaved decode with every value read ----------------------------

// A plain sum: cheap next to decoding, so the figure stays the decoder's,
// yet every byte is read. Eight bytes are summed at a time by folding the
// word (a byte loop is not vectorised at -O2 and cost our side, whose names
// are text, more than Net-SNMP's arcs); the sum is the same.
std::uint64_t mix(std::uint64_t h, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w = 0;
        // memcpy reads the word from any address, aligned or not. Byte order has no effect, since
        // the bytes are only added.
        std::memcpy(&w, p + i, 8);
        // Adds neighbouring bytes into four 16-bit lanes, at most 510 each, then into two 32-bit
        // lanes of at most 1020, so no lane overflows into the next. Eight bytes of 65 give lanes
        // of 130, then 260, and finally 520.
        w = (w & 0x00FF00FF00FF00FFu) + ((w >> 8) & 0x00FF00FF00FF00FFu);
        w = (w & 0x0000FFFF0000FFFFu) + ((w >> 16) & 0x0000FFFF0000FFFFu);
        h += (w & 0xFFFFFFFFu) + (w >> 32);
    }
    // The last bytes, seven at most. Data shorter than eight bytes is summed here entirely.
    for (; i < size; ++i) h += p[i];
    // Adding the size makes length count even when the extra bytes are zero. Nine bytes of 65 add
    // 520 + 65 + 9 = 594.
    return h + size;
}

std::uint64_t mix_number(std::uint64_t h, std::uint64_t n) { return h + n; }

// Every name as its dotted text and every value in its decoded form.
std::uint64_t checksum_ours(const ILusPdu* pdu) {
    std::uint64_t h = 0;
    const ILusVarBindList* list = pdu->get_varbind_list();
    for (std::size_t i = 0; i < list->count(); ++i) {
        const ILusVarBind* vb = list->at(i);
        // Asking for the text makes a decoder that postpones this conversion do it within the
        // measured time.
        const char* name = vb->get_oid()->text();
        h = mix(h, name, std::strlen(name));
        ILusValue* v = vb->get_value();
        switch (v->get_syntax()) {
        // The cast to unsigned keeps a negative number at 32 bits: -1 adds 4294967295, the same as
        // in checksum_netsnmp.
        case ILusValue::SYNTAX_INTEGER: h = mix_number(h, static_cast<std::uint32_t>(v->get_int32())); break;
        case ILusValue::SYNTAX_COUNTER32:
        case ILusValue::SYNTAX_GAUGE32:
        case ILusValue::SYNTAX_TIMETICKS: h = mix_number(h, v->get_uint32()); break;
        case ILusValue::SYNTAX_OID: {
            const char* text = v->as_oid()->text();
            h = mix(h, text, std::strlen(text));
            break;
        }
        default: {
            std::size_t length = 0;
            const std::uint8_t* bytes = v->get_bytes(&length);
            // A value without bytes adds nothing, not even a length.
            if (bytes != nullptr) h = mix(h, bytes, length);
        }
        }
    }
    return h;
}

// The same for Net-SNMP's PDU: names and OID values as arcs.
std::uint64_t checksum_netsnmp(const netsnmp_pdu* pdu) {
    std::uint64_t h = 0;
    for (const netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable) {
        // name_length counts arcs, while val_len below counts bytes and is therefore divided by
        // sizeof(oid) for an OID value.
        for (std::size_t i = 0; i < v->name_length; ++i) h = mix_number(h, v->name[i]);
        switch (v->type) {
        case ASN_INTEGER: h = mix_number(h, static_cast<std::uint32_t>(*v->val.integer)); break;
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS: h = mix_number(h, static_cast<std::uint32_t>(*v->val.integer)); break;
        case ASN_OBJECT_ID:
            for (std::size_t i = 0; i < v->val_len / sizeof(oid); ++i) h = mix_number(h, v->val.objid[i]);
            break;
        default: h = mix(h, v->val.string, v->val_len);
        }
    }
    return h;
}

// Takes the vector by value, so sorting leaves the caller's rounds in order. It needs at least one
// element. For an even count it returns the upper of the two middle values: the fifth of eight.
double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The response once for each side: our raw packet and the PDU decoded in
// place, Net-SNMP's copy and session. Each call decodes once and adds the
// checksum of what it decoded.
class CDecodeSides {
public:
    CDecodeSides()
        : m_bytes(our_bytes(ILusPdu::PDU_RESPONSE, kResponse)),
          m_registry(lus_get_stream_registry()),
          m_target(our_target()),
          m_raw(lus_create_raw_packet()),
          m_kept(lus_create_pdu()),
          m_copy(m_bytes) {
        auto* block = static_cast<std::uint8_t*>(std::malloc(m_bytes.size()));
        std::memcpy(block, m_bytes.data(), m_bytes.size());
        m_raw->attach(block, m_bytes.size(), ILusRawPacket::OWNER_MALLOC);
        std::memset(&m_session, 0, sizeof m_session);
        m_session.version = SNMP_DEFAULT_VERSION;
    }
    // The destructor releases raw pointers, so a copy would release the same objects a second
    // time.
    CDecodeSides(const CDecodeSides&) = delete;
    CDecodeSides& operator=(const CDecodeSides&) = delete;
    ~CDecodeSides() {
        m_kept->release();
        m_raw->release();
        m_target->release();
    }

    std::size_t size() const { return m_bytes.size(); }

    // Into the kept PDU (`reuse`) or a fresh one.
    std::uint64_t ours(bool reuse) {
        ILusPdu* pdu = reuse ? m_kept : lus_create_pdu();
        // Stops the program on a failure, because a decode that gave up early would otherwise
        // enter the averages as a fast one.
        if (NLusTransStream::decode(m_registry, m_raw, pdu, m_target, -1) != 0) std::abort();
        // The checksum reads from the PDU, so it comes before the release, and it is part of the
        // time that callers measure.
        const std::uint64_t sum = checksum_ours(pdu);
        if (!reuse) pdu->release();
        return sum;
    }

    std::uint64_t theirs() {
        netsnmp_pdu* pdu = snmp_pdu_create(0);
        if (snmp_parse(nullptr, &m_session, pdu, m_copy.data(), m_copy.size()) != 0) std::abort();
        const std::uint64_t sum = checksum_netsnmp(pdu);
        snmp_free_pdu(pdu);
        return sum;
    }

private:
    // Declared before m_copy, which is initialised from it: members are initialised in the order
    // of declaration.
    const std::vector<std::uint8_t> m_bytes;
    CLusStreamRegistry* m_registry;
    ILusSnmpTarget* m_target;
    ILusRawPacket* m_raw;
    ILusPdu* m_kept;
    std::vector<std::uint8_t> m_copy;
    netsnmp_session m_session;
};

int decode_anchor(int rounds) {
    using Clock = std::chrono::steady_clock;
    constexpr int kIterations = 20000;
    CDecodeSides sides;
    std::uint64_t sum_fresh = 0, sum_kept = 0, sum_netsnmp = 0;
    // Runs one batch and returns the mean nanoseconds per decode: a batch of 60 ms over 20000
    // decodes gives 3000.
    auto ours = [&](bool reuse, std::uint64_t* sum) {
        const auto start = Clock::now();
        for (int i = 0; i < kIterations; ++i) *sum += sides.ours(reuse);
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kIterations;
    };
    auto theirs = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kIterations; ++i) sum_netsnmp += sides.theirs();
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kIterations;
    };
    std::vector<double> fresh, in_place, netsnmp;
    ours(false, &sum_fresh);  // warm-up
    theirs();
    // Drops what the warm-up added, so that each sum covers exactly rounds * 20000 decodes and the
    // fresh and in-place sums can be compared.
    sum_fresh = sum_netsnmp = 0;
    // Each round runs all three in turn, so a slow change in the machine's speed falls on all of
    // them and not on one side.
    for (int r = 0; r < rounds; ++r) {
        fresh.push_back(ours(false, &sum_fresh));
        netsnmp.push_back(theirs());
        in_place.push_back(ours(true, &sum_kept));
    }
    std::printf("decode of the 20-binding response (%zu bytes), every name and value read; %d rounds of %d, "
                "interleaved\n",
                sides.size(), rounds, kIterations);
    auto line = [](const char* what, const std::vector<double>& t, std::uint64_t sum) {
        std::printf("  %-28s min %7.0f ns  median %7.0f ns  checksum %016llx\n", what,
                    *std::min_element(t.begin(), t.end()), median_of(t), static_cast<unsigned long long>(sum));
    };
    // The two lines for our codec should show the same checksum. Net-SNMP's differs by design,
    // since it adds arcs where ours adds the characters of the dotted text.
    line("ours, fresh objects", fresh, sum_fresh);
    line("ours, in place", in_place, sum_kept);
    line("Net-SNMP snmp_parse", netsnmp, sum_netsnmp);
    // A ratio below 1 means that our decoder was the faster one.
    std::printf("  ratio of medians: fresh / Net-SNMP %.2f, in place / Net-SNMP %.2f\n",
                median_of(fresh) / median_of(netsnmp), median_of(in_place) / median_of(netsnmp));
    return 0;
}

// One side of the anchor alone, for a profiler (callgrind counts the
// instructions of exactly this loop): "fresh", "in-place" or "netsnmp".
int decode_profile(const char* side, int iterations) {
    const bool netsnmp = std::strcmp(side, "netsnmp") == 0;
    const bool reuse = std::strcmp(side, "in-place") == 0;
    // An unknown side ends with status 2 before anything is built or decoded.
    if (!netsnmp && !reuse && std::strcmp(side, "fresh") != 0) return 2;
    CDecodeSides sides;
    std::uint64_t sum = 0;
    for (int i = 0; i < iterations; ++i) sum += netsnmp ? sides.theirs() : sides.ours(reuse);
    std::printf("%s: %d decodes, checksum %016llx\n", side, iterations, static_cast<unsigned long long>(sum));
    return 0;
}

}  // namespace

// These macros register the functions before main runs. Each of our benchmarks stands next to its
// Net-SNMP counterpart, so the results can be read in pairs.
BENCHMARK(BM_Ours_Encode_GetNext);
BENCHMARK(BM_NetSnmp_Build_GetNext);
BENCHMARK(BM_Ours_Decode_GetNext);
BENCHMARK(BM_NetSnmp_Parse_GetNext);
BENCHMARK(BM_Ours_Encode_Response20);
BENCHMARK(BM_NetSnmp_Build_Response20);
BENCHMARK(BM_Ours_Decode_Response20);
BENCHMARK(BM_Ours_DecodeInPlace_Response20);
BENCHMARK(BM_NetSnmp_Parse_Response20);

int main(int argc, char** argv) {
    // Net-SNMP without init_snmp: no configuration file is read.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    // Every encode and decode here goes through this registry, so nothing is measured unless its
    // current factory is the expected one.
    if (lus_get_stream_registry()->current_factory() != lus_get_trans_stream_factory()) return 1;
    // Both private modes are handled before the benchmark library sees the arguments. Seven
    // rounds, being odd, have a true middle value for the median.
    if (argc > 1 && std::strcmp(argv[1], "anchor") == 0) return decode_anchor(argc > 2 ? std::atoi(argv[2]) : 7);
    // Without a side name, "profile" falls through to the benchmark library, which reports it as
    // unrecognised, and the program returns 1.
    if (argc > 2 && std::strcmp(argv[1], "profile") == 0) return decode_profile(argv[2], argc > 3 ? std::atoi(argv[3]) : 1000);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
