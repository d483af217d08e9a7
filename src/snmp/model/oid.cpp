// OBJECT IDENTIFIER value. The OID is kept as dotted decimal text; a cached
// arc count and a cache of the parsed arcs beside the text keep reading all
// arcs in order and appending arcs one by one linear overall. Texts of usual
// length live inside the object, so creating, decoding and releasing an OID
// costs one allocation.
#include "snmp/model/oid.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "framework/status.h"
#include "snmp/model/owning.h"
#include "snmp/model/text_scan.h"
#include "snmp/model/value_base.h"

using luc::set_status;

namespace {

// Counts separators, so "1.3.6" has two dots and three arcs. The empty text has to be singled out
// because dots + 1 would give it one arc. Nothing is validated here: "1..3" also counts as three.
std::size_t count_arcs(const char* text, std::size_t length) {
    if (length == 0) return 0;
    std::size_t dots = 0;
    for (std::size_t i = 0; i < length; ++i) dots += text[i] == '.';
    return dots + 1;
}

// Compares character by character, not by arc value: "1.10" comes before "1.9" because '1' sorts
// below '9'. The unsigned casts keep the order independent of whether char is signed.
std::uint32_t relation(const char* a, std::size_t a_len, const char* b, std::size_t b_len) {
    const std::size_t common = a_len < b_len ? a_len : b_len;
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i])
                       ? ILusOid::RELATION_BEFORE
                       : ILusOid::RELATION_AFTER;
        }
    }
    // From here one text is a prefix of the other. The character after the common part decides
    // whether the prefix ends at an arc border: "1.3.6" against "1.3" meets a '.' and is below it,
    // while "1.35" against "1.3" meets a '5' and merely comes after.
    if (a_len == b_len) return ILusOid::RELATION_EQUAL;
    if (a_len < b_len) return b[a_len] == '.' ? ILusOid::RELATION_OTHER_BELOW : ILusOid::RELATION_BEFORE;
    return a[b_len] == '.' ? ILusOid::RELATION_THIS_BELOW : ILusOid::RELATION_AFTER;
}

// Every change to the text must keep three things in step: m_text ends in a NUL at m_len, m_count
// is the true arc count or -1, and m_arcs_valid is set only while m_arcs mirrors the text. A
// method that cannot update the count or the arcs cheaply marks them unknown, and length() and
// get_element() rebuild them on demand.
class CLusOid final : public CLusValueBase, public ILusOid {
public:
    CLusOid() { m_inline[0] = '\0'; }
    // A memberwise copy would leave m_text pointing into the source's m_inline, or make two
    // objects free the same heap block. clone() makes copies instead.
    CLusOid(const CLusOid&) = delete;
    CLusOid& operator=(const CLusOid&) = delete;

    // ---- ILusValue ----

    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_oid(this);
    }

    // The destructor is private, so code outside the class ends an OID through this call.
    void release() override { delete this; }

    // store_text() resets the count of the copy, so a count already known here is put back
    // afterwards. Parsed arcs are not carried over; the copy parses its text when an arc is first
    // read.
    CLusOid* clone(std::int32_t* status) const override {
        luc::Owned<CLusOid> copy(new (std::nothrow) CLusOid());
        const std::int32_t st = copy != nullptr ? copy->store_text(text(), m_len) : luc::kNoMemory;
        if (st == luc::kOk) copy->m_count = m_count;
        return lus::hand_out(std::move(copy), st, status);
    }

    // Assigning an OID to itself works, because store_text() recognises bytes that lie in its own
    // buffer.
    std::int32_t assign(const ILusValue* other) override {
        if (other == nullptr || other->get_syntax() != SYNTAX_OID) return luc::kInvalidArg;
        std::size_t length = 0;
        const std::uint8_t* bytes = other->get_bytes(&length, nullptr);
        if (bytes == nullptr) return luc::kInvalidArg;
        return store_text(reinterpret_cast<const char*>(bytes), length);
    }

    // Heap blocks for text and arcs are kept for reuse. The arc cache counts as valid because zero
    // cached arcs match the empty text, so later appends can go on filling existing storage.
    void clear() override {
        m_len = 0;
        m_text[0] = '\0';
        m_count = 0;
        m_arcs_n = 0;
        m_arcs_valid = true;
    }

    std::int32_t get_syntax() const override { return SYNTAX_OID; }

    // Equality is that of the text, so "1.3" and "1.03" differ although their arcs have the same
    // values.
    bool equals(const ILusValue* other) const override {
        if (other == nullptr || other->get_syntax() != SYNTAX_OID) return false;
        std::size_t length = 0;
        const std::uint8_t* bytes = other->get_bytes(&length, nullptr);
        return bytes != nullptr && length == m_len && std::memcmp(bytes, text(), m_len) == 0;
    }

    ILusOid* as_oid() override { return this; }

    std::int32_t query_interface(std::uint32_t id, void** out) override {
        // The class has two bases, whose addresses within the object can differ. Each id therefore
        // stores one exact pointer type, and the caller must cast the void* back to that type:
        // ILusOid* here, CLusOid* for the class id below.
        if (out != nullptr && id == static_cast<std::uint32_t>(SYNTAX_OID)) {
            *out = static_cast<ILusOid*>(this);
            return luc::kOk;
        }
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_OID) {
            *out = this;
            return luc::kOk;
        }
        return CLusValueBase::query_interface(id, out);
    }

    // Arcs of one or more digits separated by single dots; an arc that
    // begins with "0" is exactly "0". The empty text is valid.
    bool is_valid() const override {
        const char* p = text();
        if (m_len == 0) return true;
        // Digits seen so far in the current arc. Zero at a dot means an empty arc, as in ".1" or
        // "1..3".
        std::size_t digits = 0;
        bool leading_zero = false;
        for (std::size_t i = 0; i < m_len; ++i) {
            const char c = p[i];
            if (c == '.') {
                if (digits == 0) return false;
                digits = 0;
            } else if (c >= '0' && c <= '9') {
                // The first digit decides whether more may follow: in "1.05" the '0' sets the flag
                // and the '5' then fails, while "1.0.5" passes because the dot starts a new arc.
                if (digits == 0) leading_zero = c == '0';
                else if (leading_zero) return false;
                ++digits;
            } else {
                return false;
            }
        }
        // A trailing dot, as in "1.3.", leaves no digits in the last arc and is refused here.
        return digits != 0;
    }

    // Reads from the start of the text, so the first arc is what counts. Reports kOk for an empty
    // OID too, whereas get_element() gives kNotInitialised.
    std::uint32_t get_uint32(std::int32_t* status) const override {
        set_status(status, luc::kOk);
        return lus::decimal_to_u32(text());
    }

    std::int32_t set_uint32(std::uint32_t value) override {
        char arc[lus::kMaxDecimalU32];
        const std::int32_t st = store_text(arc, lus::u32_to_decimal(arc, value));
        if (st != luc::kOk) return st;
        // store_text() has just marked count and cache as unknown, so both are set after it.
        // Without cache storage the push fails and the cache simply stays stale.
        m_count = 1;
        m_arcs_n = 0;
        m_arcs_valid = push_cached_arc(value);
        return luc::kOk;
    }

    std::int32_t write_text(ILusBuffer* out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        return out->assign(text(), m_len);
    }

    // The pointer leads into this object's own buffer and holds until the OID is next changed or
    // released. The length leaves out the closing NUL.
    const std::uint8_t* get_bytes(std::size_t* length, std::int32_t* status) const override {
        if (length == nullptr) {
            set_status(status, luc::kInvalidArg);
            return nullptr;
        }
        *length = m_len;
        set_status(status, luc::kOk);
        return reinterpret_cast<const std::uint8_t*>(text());
    }

    // The text is stored as given, without a syntax check; is_valid() is a separate step. Null is
    // accepted and means empty, unlike in set_bytes().
    std::int32_t set_text(const char* value) override {
        if (value == nullptr) {
            clear();
            m_count = -1;
            return luc::kOk;
        }
        return store_text(value, std::strlen(value));
    }

    std::int32_t set_bytes(const void* bytes, std::size_t length) override {
        if (bytes == nullptr) return luc::kInvalidArg;
        return store_text(static_cast<const char*>(bytes), length);
    }

    // Counts on first use and remembers the result in a mutable field. Const calls can thus write
    // to the object, as they do in build_arc_cache(), so threads sharing one OID need a lock even
    // for reading.
    std::size_t length() const override {
        if (m_count < 0) m_count = static_cast<std::int64_t>(count_arcs(text(), m_len));
        return static_cast<std::size_t>(m_count);
    }

    // The extra arc is the leading count: "1.3.6" takes four arcs in an index, or three when
    // implied.
    std::size_t index_length(bool implied) const override { return length() + (implied ? 0 : 1); }

    // An empty OID and an index past the end give different statuses. Both return kAllOnes32, so
    // callers should judge by the status.
    std::uint32_t get_element(std::size_t index, std::int32_t* status) const override {
        if (m_len == 0) {
            set_status(status, luc::kNotInitialised);
            return lus::kAllOnes32;
        }
        if (index >= length()) {
            set_status(status, luc::kNotAvailable);
            return lus::kAllOnes32;
        }
        set_status(status, luc::kOk);
        // The first read parses all arcs at once, which makes reading them in sequence linear. If
        // the cache cannot be built, each call scans from the start of the text instead.
        if (m_arcs_valid || build_arc_cache()) return m_arcs[index];
        return lus::decimal_to_u32(text() + arc_start(index));
    }

    // Unless implied: the arc count first, then the arcs.
    std::int32_t append_to_index(ILusOid* oid, bool implied) const override {
        if (oid == nullptr) return luc::kInvalidArg;
        // Appending to itself would change the length and text while they are being read. With the
        // copy, "1.3" gains its count and then its arcs and becomes "1.3.2.1.3".
        if (oid == static_cast<const ILusOid*>(this)) return with_copy([&](const CLusOid* copy) {
            return copy->append_to_index(oid, implied);
        });
        std::int32_t st = luc::kOk;
        // An empty OID still writes its count, a single arc 0; append_oid() then adds nothing.
        if (!implied) st = oid->append_arc(static_cast<std::uint32_t>(length()));
        if (st == luc::kOk) st = oid->append_oid(this);
        return st;
    }

    std::int32_t write_index(ILusOid* oid, bool implied) const override {
        if (oid == nullptr) return luc::kInvalidArg;
        // The copy must be taken before clear(), which would otherwise wipe the source as well.
        if (oid == static_cast<const ILusOid*>(this)) return with_copy([&](const CLusOid* copy) {
            return copy->write_index(oid, implied);
        });
        oid->as_value()->clear();
        return append_to_index(oid, implied);
    }

    std::int32_t read_index(const ILusOid* oid, bool implied, std::int32_t count) override {
        if (oid == nullptr) return luc::kInvalidArg;
        if (oid == static_cast<const ILusOid*>(this)) return with_copy([&](const CLusOid* copy) {
            return read_index(copy, implied, count);
        });
        // The old value is dropped before reading, so after a failure the OID does not hold its
        // former text. Clearing also makes the cache valid, which lets append_arc() refill it if
        // storage exists.
        clear();
        return lus::read_index_arcs(oid, implied, count, [this](std::uint32_t arc) { return append_arc(arc); });
    }

    // ---- ILusOid ----

    std::uint32_t compare_text(const char* other, std::int32_t* status) const override {
        if (other == nullptr) {
            set_status(status, luc::kInvalidArg);
            return RELATION_ERROR;
        }
        set_status(status, luc::kOk);
        return relation(text(), m_len, other, std::strlen(other));
    }

    std::uint32_t compare(const ILusOid* other, std::int32_t* status) const override {
        if (other == nullptr) {
            set_status(status, luc::kInvalidArg);
            return RELATION_ERROR;
        }
        return compare_text(other->text(), status);
    }

    std::int32_t remove_prefix_text(const char* prefix) override {
        if (prefix == nullptr) return luc::kInvalidArg;
        const std::size_t prefix_len = std::strlen(prefix);
        const std::uint32_t rel = relation(text(), m_len, prefix, prefix_len);
        if (rel != RELATION_EQUAL && rel != RELATION_THIS_BELOW) return luc::kInvalidArg;
        const std::size_t arcs = count_arcs(prefix, prefix_len);
        // Reached with no arcs when both texts are empty. remove() refuses an empty OID, so
        // success is returned before calling it.
        if (arcs == 0) return luc::kOk;
        return remove(0, static_cast<std::int32_t>(arcs));
    }

    std::int32_t remove_prefix(const ILusOid* prefix) override {
        if (prefix == nullptr) return luc::kInvalidArg;
        return remove_prefix_text(prefix->text());
    }

    // Empty input is a no-op, since append_raw() would otherwise leave a trailing dot. The added
    // text may hold several arcs that nobody has counted, so count and cache are dropped.
    std::int32_t append_text(const char* arcs) override {
        if (arcs == nullptr || arcs[0] == '\0') return luc::kOk;
        const std::int32_t st = append_raw(arcs, std::strlen(arcs));
        if (st == luc::kOk) {
            m_count = -1;
            m_arcs_valid = false;
        }
        return st;
    }

    std::int32_t append_arc(std::uint32_t arc) override {
        // Formatted straight into the text.
        const std::size_t dot = m_len != 0 ? 1 : 0;
        // Room for the longest 32-bit number is reserved up front, so the digits can be written in
        // place without a temporary.
        if (!reserve_text(m_len + dot + lus::kMaxDecimalU32)) return luc::kNoMemory;
        if (dot != 0) m_text[m_len] = '.';
        // The call's argument still uses the old m_len, which changes after the digits are
        // written. Appending 6 to "1.3" puts the dot at offset 3 and the digit at 4, and the
        // length becomes 3 + 1 + 1 = 5.
        m_len += dot + lus::u32_to_decimal(m_text + m_len + dot, arc);
        m_text[m_len] = '\0';
        // An unknown count stays unknown; adding one to -1 would make it look like a real count of
        // zero.
        if (m_count >= 0) ++m_count;
        if (m_arcs_valid) m_arcs_valid = push_cached_arc(arc);
        return luc::kOk;
    }

    std::int32_t append_oid(const ILusOid* other) override {
        if (other == nullptr) return luc::kInvalidArg;
        // Returns before append_raw() could write a dot with nothing behind it.
        if (other->length() == 0) return luc::kOk;
        // append_raw() may move the text block while growing, which would leave a pointer to its
        // own text dangling.
        if (other == static_cast<const ILusOid*>(this)) return with_copy([&](const CLusOid* copy) {
            return append_oid(copy);
        });
        std::size_t other_len = 0;
        const std::uint8_t* other_text = other->as_value()->get_bytes(&other_len, nullptr);
        if (other_text == nullptr) return luc::kInvalidArg;
        const std::size_t added = other->length();
        const std::int32_t st = append_raw(reinterpret_cast<const char*>(other_text), other_len);
        if (st != luc::kOk) return st;
        if (m_count >= 0) m_count += static_cast<std::int64_t>(added);
        // Extends the cache with the other OID's arcs, and stops at the first push that fails,
        // since a partly extended cache no longer matches the text.
        for (std::size_t i = 0; m_arcs_valid && i < added; ++i) {
            m_arcs_valid = push_cached_arc(other->get_element(i, nullptr));
        }
        return luc::kOk;
    }

    // Builds a temporary value of the given syntax, because the value's own type decides how it is
    // laid out as arcs.
    std::int32_t append_index_text(const char* value_text, std::int32_t syntax, bool implied) override {
        if (value_text == nullptr) return luc::kInvalidArg;
        std::int32_t st = luc::kOk;
        luc::Owned<ILusValue> value(lus_create_value(syntax, &st));
        if (value == nullptr) return st;
        st = value->set_text(value_text);
        if (st == luc::kOk) st = append_index(value.get(), implied);
        return st;
    }

    // The value encodes itself by calling back into this OID's append methods. Passing this OID as
    // the value is handled in append_to_index().
    std::int32_t append_index(const ILusValue* value, bool implied) override {
        if (value == nullptr) return luc::kInvalidArg;
        return value->append_to_index(this, implied);
    }

    ILusOid* pop_head(std::int32_t count, std::int32_t* status) override {
        std::int32_t st = luc::kOk;
        luc::Owned<ILusOid> head(lus_create_oid(&st));
        if (head != nullptr) st = pop_head_into(head.get(), count);
        return lus::hand_out(std::move(head), st, status);
    }

    std::int32_t pop_head_into(ILusOid* dst, std::int32_t count) override {
        if (dst == nullptr) return luc::kInvalidArg;
        const std::size_t arcs = head_arcs(count);
        const std::int32_t st = dst->as_value()->set_bytes(text(), head_end(arcs));
        // With no arcs to take, dst has been emptied and remove() is skipped, as it would report
        // an error on an empty OID.
        if (st != luc::kOk || arcs == 0) return st;
        return remove(0, static_cast<std::int32_t>(arcs));
    }

    // An empty OID yields the status of get_element(), kNotInitialised, and nothing is removed.
    std::uint32_t pop_arc(std::int32_t* status) override {
        std::int32_t st = luc::kOk;
        const std::uint32_t arc = get_element(0, &st);
        if (st != luc::kOk) {
            set_status(status, st);
            return lus::kAllOnes32;
        }
        set_status(status, remove(0, 1));
        return arc;
    }

    ILusBuffer* pop_head_text(std::int32_t count, std::int32_t* status) override {
        std::int32_t st = luc::kOk;
        luc::Owned<ILusBuffer> head(lus_create_buffer(&st));
        if (head != nullptr) st = pop_head_into_buffer(head.get(), count);
        return lus::hand_out(std::move(head), st, status);
    }

    // Same order as pop_head_into(): the buffer is filled first, and the arcs go only once that
    // has succeeded.
    std::int32_t pop_head_into_buffer(ILusBuffer* dst, std::int32_t count) override {
        if (dst == nullptr) return luc::kInvalidArg;
        const std::size_t arcs = head_arcs(count);
        const std::int32_t st = dst->assign(text(), head_end(arcs));
        if (st != luc::kOk || arcs == 0) return st;
        return remove(0, static_cast<std::int32_t>(arcs));
    }

    ILusValue* pop_value(std::int32_t syntax, std::int32_t* status, bool implied, std::int32_t count) override {
        std::int32_t st = luc::kOk;
        luc::Owned<ILusValue> value(lus_create_value(syntax, &st));
        if (value != nullptr) st = pop_index(value.get(), implied, count);
        return lus::hand_out(std::move(value), st, status);
    }

    // Reading does not consume arcs; they are removed here once the value has accepted them. If
    // reading fails, the arcs stay in place.
    std::int32_t pop_index(ILusValue* value, bool implied, std::int32_t count) override {
        if (value == nullptr) return luc::kInvalidArg;
        const std::int32_t st = value->read_index(this, implied, count);
        if (st != luc::kOk) return st;
        const std::size_t used = implied && count >= 0 ? static_cast<std::size_t>(count)
                                                       : value->index_length(implied);
        if (used == 0 || m_len == 0) return luc::kOk;
        // -1 removes everything left. It also keeps the cast to a signed count for numbers below
        // the current arc count.
        return remove(0, used >= length() ? -1 : static_cast<std::int32_t>(used));
    }

    // Removes `count` arcs from `start`, or all to the end when count is negative or too large. An
    // empty OID or a start past the end is refused even when count is zero.
    std::int32_t remove(std::size_t start, std::int32_t count) override {
        if (m_len == 0) return luc::kInvalidArg;
        const std::size_t arcs = length();
        if (start >= arcs) return luc::kInvalidArg;
        if (count == 0) return luc::kOk;
        // Compares with arcs - start rather than adding start and count, so a huge start or count
        // cannot wrap around.
        const std::size_t end = count < 0 || static_cast<std::size_t>(count) >= arcs - start
                                    ? arcs
                                    : start + static_cast<std::size_t>(count);
        // Arcs at the beginning go with the dot after them, later arcs with
        // the dot before them, so the rest stays a dotted sequence.
        const std::size_t end_off = end == arcs ? m_len + 1 : arc_start(end);
        std::size_t from = 0;
        std::size_t to = 0;
        if (start == 0) {
            from = 0;
            // When every arc goes, end_off lies one past the NUL and is pulled back so that the
            // move below still copies the NUL.
            to = end_off > m_len ? m_len : end_off;
        } else {
            from = arc_start(start) - 1;
            to = end_off - 1;
        }
        std::memmove(m_text + from, m_text + to, m_len - to + 1);
        m_len -= to - from;
        if (m_count >= 0) m_count -= static_cast<std::int64_t>(end - start);
        if (m_arcs_valid) {
            // Closes the same gap in the parsed arcs, so the cache stays usable. This relies on
            // m_arcs_n being equal to the arc count.
            std::memmove(m_arcs + start, m_arcs + end, (m_arcs_n - end) * sizeof *m_arcs);
            m_arcs_n -= static_cast<std::uint32_t>(end - start);
        }
        return luc::kOk;
    }

    ILusValue* peek_value(std::int32_t syntax, std::int32_t* status, bool implied) const override {
        std::int32_t st = luc::kOk;
        luc::Owned<ILusValue> value(lus_create_value(syntax, &st));
        if (value != nullptr) st = read_index_into(value.get(), implied);
        return lus::hand_out(std::move(value), st, status);
    }

    // Reads from the front without removing anything; -1 passes no explicit arc count.
    std::int32_t read_index_into(ILusValue* value, bool implied) const override {
        if (value == nullptr) return luc::kInvalidArg;
        return value->read_index(this, implied, -1);
    }

    std::int32_t set_from_index(const ILusValue* value, bool implied) override {
        if (value == nullptr) return luc::kInvalidArg;
        return value->write_index(this, implied);
    }

    ILusValue* as_value() override { return this; }
    const ILusValue* as_value() const override { return this; }
    const char* text() const override { return m_text; }

    // Lets a caller write the text directly and then call commit_text(). The capacity leaves out
    // the NUL, and the buffer is not grown here, so the caller must stay within what is reported.
    char* text_room(std::size_t* capacity) override {
        *capacity = m_cap - 1;
        return m_text;
    }

    // Length and arc count are taken as given: the length must fit the capacity from text_room(),
    // and the count must match the text, or later removals cut at wrong places. The parsed arcs
    // belong to the old text and are marked stale.
    void commit_text(std::size_t length, std::size_t arcs) override {
        m_len = length;
        m_text[m_len] = '\0';
        m_count = static_cast<std::int64_t>(arcs);
        m_arcs_valid = false;
    }

private:
    ~CLusOid() override {
        if (m_text != m_inline) std::free(m_text);
        if (m_arcs != nullptr) std::free(m_arcs);
    }

    // Runs `op` on a copy of this OID, for operations whose operand is the
    // OID itself and would otherwise read what they are changing.
    template <class Op>
    std::int32_t with_copy(Op op) const {
        // The copy belongs to this call, so `op` must not keep the pointer. If copying fails, `op`
        // is not run and the status of clone() is returned.
        std::int32_t st = luc::kOk;
        luc::Owned<CLusOid> copy(clone(&st));
        if (copy == nullptr) return st;
        return op(copy.get());
    }

    // `length` excludes the NUL, while m_cap includes it: 54 characters fit in the inline 55
    // bytes. At least doubling keeps repeated appends linear: a length of 60 grows 55 to 110, a
    // length of 200 to 201. On failure the old text is untouched.
    bool reserve_text(std::size_t length) {
        if (length + 1 <= m_cap) return true;
        std::size_t capacity = m_cap * 2;
        if (capacity < length + 1) capacity = length + 1;
        char* grown;
        // The inline buffer is not a heap block and cannot go to realloc, so its text is copied
        // out once, NUL included.
        if (m_text == m_inline) {
            grown = static_cast<char*>(std::malloc(capacity));
            if (grown != nullptr) std::memcpy(grown, m_inline, m_len + 1);
        } else {
            grown = static_cast<char*>(std::realloc(m_text, capacity));
        }
        if (grown == nullptr) return false;
        m_text = grown;
        m_cap = capacity;
        return true;
    }

    bool aliases(const char* p) const { return p >= m_text && p < m_text + m_cap; }

    // Replaces the text; the arc count becomes unknown.
    std::int32_t store_text(const char* value, std::size_t length) {
        // A value inside the own buffer already fits, so no growth is needed, and the ranges may
        // overlap, hence memmove.
        if (aliases(value)) {
            std::memmove(m_text, value, length);
        } else {
            if (!reserve_text(length)) return luc::kNoMemory;
            if (length != 0) std::memcpy(m_text, value, length);
        }
        m_len = length;
        m_text[m_len] = '\0';
        m_count = -1;
        m_arcs_valid = false;
        return luc::kOk;
    }

    // Appends "." (when not empty) and the characters; counts are the caller's.
    std::int32_t append_raw(const char* chars, std::size_t length) {
        // `chars` must not point into m_text, since growing may move the block; append_oid() makes
        // a copy for that reason.
        const std::size_t dot = m_len != 0 ? 1 : 0;
        if (!reserve_text(m_len + dot + length)) return luc::kNoMemory;
        if (dot != 0) m_text[m_len] = '.';
        std::memcpy(m_text + m_len + dot, chars, length);
        m_len += dot + length;
        m_text[m_len] = '\0';
        return luc::kOk;
    }

    // False invalidates the cache. An OID that has never had its arcs read
    // has no cache storage yet: appends then just mark it stale, and the
    // first arc read parses the text once.
    bool push_cached_arc(std::uint32_t arc) {
        if (m_arcs == nullptr) return false;
        if (m_arcs_n == m_arcs_cap) {
            // Checked before doubling, so the capacity stays within kMaxCachedArcs and cannot
            // overflow 32 bits.
            if (m_arcs_cap > kMaxCachedArcs / 2) return false;
            const std::uint32_t capacity = m_arcs_cap < 16 ? 16 : m_arcs_cap * 2;
            auto* grown = static_cast<std::uint32_t*>(std::realloc(m_arcs, capacity * sizeof *m_arcs));
            // A failed realloc leaves the old block in place and still owned by m_arcs; just the
            // cache contents are given up.
            if (grown == nullptr) return false;
            m_arcs = grown;
            m_arcs_cap = capacity;
        }
        m_arcs[m_arcs_n++] = arc;
        return true;
    }

    // Parses every arc once; false when memory runs out (callers then scan).
    bool build_arc_cache() const {
        const std::size_t arcs = length();
        if (arcs > kMaxCachedArcs) return false;
        if (m_arcs == nullptr || arcs > m_arcs_cap) {
            const std::uint32_t capacity = arcs < 16 ? 16 : static_cast<std::uint32_t>(arcs);
            // Old arcs are about to be overwritten, so a fresh block is used instead of realloc.
            // The old one is freed only after the new one exists, which keeps pointer and capacity
            // consistent on failure.
            auto* grown = static_cast<std::uint32_t*>(std::malloc(capacity * sizeof *m_arcs));
            if (grown == nullptr) return false;
            std::free(m_arcs);
            m_arcs = grown;
            m_arcs_cap = capacity;
        }
        const char* p = text();
        const char* end = p + m_len;
        // Each step parses at p and jumps past the next dot, so the text is walked once: for
        // "1.3.6", p is 0, 2 and 4, and then the end.
        for (std::size_t i = 0; i < arcs; ++i) {
            m_arcs[i] = lus::decimal_to_u32(p);
            const void* dot = std::memchr(p, '.', static_cast<std::size_t>(end - p));
            p = dot != nullptr ? static_cast<const char*>(dot) + 1 : end;
        }
        m_arcs_n = static_cast<std::uint32_t>(arcs);
        m_arcs_valid = true;
        return true;
    }

    // Offset of the first character of arc `index` (index below the count).
    std::size_t arc_start(std::size_t index) const {
        std::size_t pos = 0;
        // pos is advanced once more after the last dot is counted, so it ends on the arc's first
        // character: in "1.3.6", index 2 gives 4. Subtracting one gives the dot before the arc,
        // which remove() and head_end() rely on.
        for (std::size_t dots = 0; dots < index && pos < m_len; ++pos) {
            if (m_text[pos] == '.') ++dots;
        }
        return pos;
    }

    // Turns a requested count into a real one: for "1.3.6", -1 and 5 both give 3, and 0 stays 0.
    std::size_t head_arcs(std::int32_t count) const {
        const std::size_t arcs = length();
        return count < 0 || static_cast<std::size_t>(count) >= arcs ? arcs : static_cast<std::size_t>(count);
    }

    // Length of the text of the first `arcs` arcs.
    std::size_t head_end(std::size_t arcs) const {
        if (arcs == 0) return 0;
        if (arcs >= length()) return m_len;
        // Leaves out the dot after the head, so two arcs of "1.3.6" end at 3.
        return arc_start(arcs) - 1;
    }

    // Longer OIDs than this just go without the arc cache.
    static constexpr std::uint32_t kMaxCachedArcs = 0x40000000u;
    // Sized so that the whole object stays a small allocation (120 bytes).
    static constexpr std::size_t kInlineText = 55;

    char* m_text = m_inline;  // NUL-terminated; m_inline or a heap block
    std::size_t m_len = 0;
    // Bytes in the current block, counting the one for the NUL.
    std::size_t m_cap = kInlineText;
    // Cached arc count, -1 when not known.
    mutable std::int64_t m_count = 0;
    // Parsed arcs, valid only when m_arcs_valid (then m_arcs_n is the arc count).
    mutable std::uint32_t* m_arcs = nullptr;
    mutable std::uint32_t m_arcs_n = 0;
    mutable std::uint32_t m_arcs_cap = 0;
    // True from the start, since an empty OID has no arcs to be out of date. The first append then
    // clears it, because no storage exists yet.
    mutable bool m_arcs_valid = true;
    char m_inline[kInlineText];
};

// The object stays within the sizes the object cache recycles.
static_assert(sizeof(CLusOid) <= 128);

}  // namespace

// Returns null when memory runs out, without a status. The caller owns the object and ends it with
// release().
ILusValue* lus_new_oid_value() { return static_cast<CLusValueBase*>(new (std::nothrow) CLusOid()); }

ILusOid* lus_create_oid(std::int32_t* status) {
    CLusOid* oid = new (std::nothrow) CLusOid();
    set_status(status, oid != nullptr ? luc::kOk : luc::kNoMemory);
    return oid;
}

ILusOid* lus_create_oid_text(const char* text, std::int32_t* status) {
    ILusValue* value = lus_create_value_text(text, ILusValue::SYNTAX_OID, status);
    // as_oid() returns another interface of the same object, not a second object, so there is
    // still one thing to release. On failure the status has already been set by the call above.
    return value != nullptr ? value->as_oid() : nullptr;
}
