/*
 * Implements the version 3 target: security name, level, protocols, pass phrases, context name and
 * engine id on top of the common part. The object also keeps a memo, a digest that a caller stores
 * with set_phrase_digest and reads back later. That digest belongs to the present pass phrases, so
 * each path that replaces a phrase also wipes it. Creation goes through create_v3, which makes the
 * engine id buffer first, because the other methods use that buffer without a null check. clone
 * builds on the same function and then calls copy_from.
 */
#include <cstring>
#include <new>
#include <utility>

#include "framework/byte_string.h"
#include "framework/status.h"
#include "framework/stream_registry.h"
#include "snmp/model/owning.h"
#include "snmp/model/target_base.h"

namespace {

// Null -> empty; the field keeps its old text when memory runs out.
std::int32_t assign_text(CLucByteString& field, const char* text) {
    // Filled first and moved in afterwards, so the field is touched only when the copy has
    // succeeded. It also lets `text` point into the field itself.
    CLucByteString copy;
    if (text != nullptr && copy.assign(text) != luc::kOk) return luc::kNoMemory;
    field = std::move(copy);
    return luc::kOk;
}

class CLusV3Target final : public CLusSnmpTargetBase, public ILusV3Target, public ILusV3PhraseMemo {
public:
    // Takes over a buffer that must not be null; copy_from and set_engine_id dereference it
    // unchecked.
    explicit CLusV3Target(luc::Owned<ILusBuffer>&& engine_id) noexcept : m_engine_id(std::move(engine_id)) {}
    // Wipes the digest so that it does not stay behind in freed memory.
    ~CLusV3Target() override { forget_digest(); }

    // ILusSnmpTarget
    std::int32_t accept(ILusTransStream* stream) override {
        if (stream == nullptr) return luc::kInvalidArg;
        return stream->visit_v3_target(this);
    }
    void release() override { delete this; }
    void clear() override {}
    ILusSnmpTarget* clone(std::int32_t* status) const override;
    std::int32_t copy_from(const ILusSnmpTarget* other) override {
        const std::int32_t status = copy_common(other);
        if (status != luc::kOk) return status;
        const CLusV3Target* source = kind_of(other);
        if (source == nullptr) return luc::kInvalidArg;
        if (source == this) return luc::kOk;
        // Texts are copied into temporaries first, so a failure changes nothing.
        CLucByteString name, auth, priv, context;
        if (assign_text(name, source->m_security_name.c_str()) != luc::kOk ||
            assign_text(auth, source->m_auth_pass.c_str()) != luc::kOk ||
            assign_text(priv, source->m_priv_pass.c_str()) != luc::kOk ||
            assign_text(context, source->m_context.c_str()) != luc::kOk) {
            return luc::kNoMemory;
        }
        // Last step that can fail. What follows are moves and plain assignments, so the names,
        // phrases and protocols are replaced together or not at all.
        const std::int32_t engine = m_engine_id->assign(source->m_engine_id->data(), source->m_engine_id->length());
        if (engine != luc::kOk) return engine;
        m_security_name = std::move(name);
        m_auth_pass = std::move(auth);
        m_priv_pass = std::move(priv);
        // The old digest was made for the replaced phrases. The source's digest is not taken over
        // either, so a fresh clone starts without one.
        forget_digest();
        m_context = std::move(context);
        m_security_level = source->m_security_level;
        m_auth_protocol = source->m_auth_protocol;
        m_priv_protocol = source->m_priv_protocol;
        return luc::kOk;
    }
    // The common settings and the engine id take no part in the comparison.
    bool equals(const ILusSnmpTarget* other) const override {
        const CLusV3Target* source = kind_of(other);
        if (source == nullptr) return false;
        return m_security_name == source->m_security_name && m_security_level == source->m_security_level &&
               m_auth_protocol == source->m_auth_protocol && m_priv_protocol == source->m_priv_protocol &&
               m_auth_pass == source->m_auth_pass && m_priv_pass == source->m_priv_pass &&
               m_context == source->m_context;
    }
    std::int32_t get_kind() const override { return KIND_V3; }
    std::int32_t query_interface(std::int32_t id, void** out) override {
        if (out == nullptr) return luc::kInvalidArg;
        // Each interface is a separate base with its own address inside the object, so each id has
        // to store a pointer of exactly the type its caller casts back to.
        if (id == PART_V3) {
            *out = static_cast<ILusV3Target*>(this);
            return luc::kOk;
        }
        // Stored as the class pointer itself, which is what kind_of casts back to.
        if (id == PART_V3_CLASS) {
            *out = this;
            return luc::kOk;
        }
        if (id == PART_V3_MEMO) {
            *out = static_cast<ILusV3PhraseMemo*>(this);
            return luc::kOk;
        }
        return CLusSnmpTargetBase::query_interface(id, out);
    }

    // ILusV3Target
    const char* get_security_name() const override { return m_security_name.c_str(); }
    std::int32_t get_security_level() const override { return m_security_level; }
    std::int32_t get_auth_protocol() const override { return m_auth_protocol; }
    std::int32_t get_priv_protocol() const override { return m_priv_protocol; }
    const char* get_auth_pass_phrase() const override { return m_auth_pass.c_str(); }
    const char* get_priv_pass_phrase() const override { return m_priv_pass.c_str(); }
    const char* get_context_name() const override { return m_context.c_str(); }
    ILusBuffer* get_engine_id() const override { return m_engine_id.get(); }
    std::int32_t set_security_name(const char* name) override {
        // The limit counts bytes without the terminator, and a name of exactly kMaxSecurityName
        // passes. Null skips the check and gives an empty name.
        if (name != nullptr && std::strlen(name) > kMaxSecurityName) return luc::kInvalidArg;
        return assign_text(m_security_name, name);
    }
    std::int32_t set_security_level(std::int32_t level) override {
        m_security_level = level;
        return luc::kOk;
    }
    std::int32_t set_auth_protocol(std::int32_t protocol) override {
        m_auth_protocol = protocol;
        return luc::kOk;
    }
    std::int32_t set_priv_protocol(std::int32_t protocol) override {
        m_priv_protocol = protocol;
        return luc::kOk;
    }
    std::int32_t set_auth_pass_phrase(const char* phrase) override {
        // Dropped before the assignment, so no digest can outlive its phrase. It is gone even if
        // the assignment then fails and the old phrase stays.
        forget_digest();
        return assign_text(m_auth_pass, phrase);
    }
    std::int32_t set_priv_pass_phrase(const char* phrase) override {
        forget_digest();
        return assign_text(m_priv_pass, phrase);
    }
    std::int32_t set_context_name(const char* name) override { return assign_text(m_context, name); }
    std::int32_t set_engine_id(const void* bytes, std::size_t length) override {
        // Null stands for an empty engine id, whatever length came with it.
        if (bytes == nullptr) length = 0;
        return m_engine_id->assign(bytes, length);
    }
    ILusSnmpTarget* as_target() override { return this; }

    // ILusV3PhraseMemo
    bool get_phrase_digest(unsigned char* out) const override {
        if (!m_has_digest) return false;
        std::memcpy(out, m_digest, sizeof m_digest);
        return true;
    }
    // Reads kDigestSize bytes from `digest`. Call it after the phrases are set, since both phrase
    // setters and copy_from discard the memo.
    void set_phrase_digest(const unsigned char* digest) override {
        std::memcpy(m_digest, digest, sizeof m_digest);
        m_has_digest = true;
    }

private:
    void forget_digest() {
        // Written through a volatile pointer because the compiler could otherwise drop these
        // stores as dead, above all in the destructor, where nothing reads the array again.
        volatile unsigned char* bytes = m_digest;
        for (std::size_t i = 0; i < sizeof m_digest; ++i) bytes[i] = 0;
        m_has_digest = false;
    }

    static const CLusV3Target* kind_of(const ILusSnmpTarget* other) {
        if (other == nullptr) return nullptr;
        void* part = nullptr;
        // The const_cast is needed only because query_interface is not const; the call changes
        // nothing in a target of this class.
        if (const_cast<ILusSnmpTarget*>(other)->query_interface(PART_V3_CLASS, &part) != luc::kOk) return nullptr;
        return static_cast<const CLusV3Target*>(part);
    }

    CLucByteString m_security_name;
    std::int32_t m_security_level = 0;
    std::int32_t m_auth_protocol = 0;
    std::int32_t m_priv_protocol = 0;
    CLucByteString m_auth_pass;
    CLucByteString m_priv_pass;
    CLucByteString m_context;
    luc::Owned<ILusBuffer> m_engine_id;  // never null
    // Meaningful only while m_has_digest is true; zeros otherwise.
    unsigned char m_digest[kDigestSize] = {};
    bool m_has_digest = false;
};

CLusV3Target* create_v3(std::int32_t* status) {
    // Held by an owner so that the buffer is freed if creating the target fails.
    luc::Owned<ILusBuffer> engine_id(lus_create_buffer(status));
    if (engine_id == nullptr) {
        luc::set_status(status, luc::kNoMemory);
        return nullptr;
    }
    // The buffer moves into the target only once that exists.
    return lus::new_object<CLusV3Target>(status, std::move(engine_id));
}

// Defined outside the class because create_v3 needs the complete type.
ILusSnmpTarget* CLusV3Target::clone(std::int32_t* status) const {
    luc::Owned<CLusV3Target> copy(create_v3(status));
    if (!copy) return nullptr;
    const std::int32_t result = copy->copy_from(this);
    return lus::hand_out(std::move(copy), result, status);
}

}  // namespace

ILusV3Target* lus_create_v3_target(std::int32_t* status) { return create_v3(status); }
