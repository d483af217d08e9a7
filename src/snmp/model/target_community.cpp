/*
 * Implements the target that carries a community string, and the factories that create it. The
 * class joins the common target part with the community interface and owns the string as a heap
 * array. clone builds an empty object and fills it through copy_from, which copies the common part
 * and then hands the text to set_community. copy_from and equals both use kind_of to recognise an
 * operand of the same class before touching its private string.
 */
#include <cstring>
#include <new>
#include <utility>

#include "framework/status.h"
#include "framework/stream_registry.h"
#include "snmp/model/owning.h"
#include "snmp/model/target_base.h"

namespace {

class CLusCommunityTarget final : public CLusSnmpTargetBase, public ILusCommunityTarget {
public:
    ~CLusCommunityTarget() override { delete[] m_community; }

    // ILusSnmpTarget
    std::int32_t accept(ILusTransStream* stream) override {
        if (stream == nullptr) return luc::kInvalidArg;
        return stream->visit_community_target(this);
    }
    // Deletes the object itself, so it has to live on the heap and must not be used after this
    // call.
    void release() override { delete this; }
    void clear() override {
        delete[] m_community;
        m_community = nullptr;
    }
    ILusSnmpTarget* clone(std::int32_t* status) const override {
        luc::Owned<CLusCommunityTarget> copy(lus::new_object<CLusCommunityTarget>(status));
        if (!copy) return nullptr;
        const std::int32_t result = copy->copy_from(this);
        return lus::hand_out(std::move(copy), result, status);
    }
    std::int32_t copy_from(const ILusSnmpTarget* other) override {
        const std::int32_t status = copy_common(other);
        if (status != luc::kOk) return status;
        const CLusCommunityTarget* source = kind_of(other);
        if (source == nullptr) return luc::kInvalidArg;
        if (source == this) return luc::kOk;
        // A source without a community passes null here, which drops the present one.
        return set_community(source->m_community);
    }
    // Only the community decides; address, port and the other common settings are not compared.
    bool equals(const ILusSnmpTarget* other) const override {
        const CLusCommunityTarget* source = kind_of(other);
        if (source == nullptr) return false;
        // strcmp needs two real strings. Two unset communities are equal, while an unset one
        // differs from any set one, even an empty one.
        if (m_community == nullptr || source->m_community == nullptr) {
            return m_community == nullptr && source->m_community == nullptr;
        }
        return std::strcmp(m_community, source->m_community) == 0;
    }
    std::int32_t get_kind() const override { return KIND_COMMUNITY; }
    std::int32_t query_interface(std::int32_t id, void** out) override {
        if (out == nullptr) return luc::kInvalidArg;
        // The cast matters: with two base classes the interface can sit at another address than
        // the object, and the caller gets only a void pointer.
        if (id == PART_COMMUNITY) {
            *out = static_cast<ILusCommunityTarget*>(this);
            return luc::kOk;
        }
        if (id == PART_COMMUNITY_CLASS) {
            *out = this;
            return luc::kOk;
        }
        return CLusSnmpTargetBase::query_interface(id, out);
    }

    // ILusCommunityTarget
    std::int32_t set_community(const char* community) override {
        // A community no longer than the present one is copied in place: a
        // decoder sets the same community on every reply.
        if (community != nullptr && m_community != nullptr) {
            const std::size_t length = std::strlen(community);
            if (length <= std::strlen(m_community)) {
                // memmove, because the argument may point into this very buffer, as when
                // get_community() + 1 is passed. The test uses the present text, not the allocated
                // size: after "public" is replaced by "abc", setting "public" again allocates,
                // since 6 > 3.
                std::memmove(m_community, community, length + 1);
                return luc::kOk;
            }
        }
        char* copy = nullptr;
        if (community != nullptr) {
            const std::size_t length = std::strlen(community);
            copy = new (std::nothrow) char[length + 1];
            if (copy == nullptr) return luc::kNoMemory;
            std::memcpy(copy, community, length + 1);
        }
        // The old array goes only after the new copy exists, so running out of memory keeps the
        // old community. Pointers from get_community end here.
        delete[] m_community;
        m_community = copy;
        return luc::kOk;
    }
    const char* get_community() const override { return m_community; }
    ILusSnmpTarget* as_target() override { return this; }

private:
    // The other operand as a community target, or null for another kind.
    static const CLusCommunityTarget* kind_of(const ILusSnmpTarget* other) {
        if (other == nullptr) return nullptr;
        void* part = nullptr;
        if (const_cast<ILusSnmpTarget*>(other)->query_interface(PART_COMMUNITY_CLASS, &part) != luc::kOk) {
            return nullptr;
        }
        // This cast is valid because PART_COMMUNITY_CLASS stores the plain class pointer, not one
        // of its interfaces.
        return static_cast<const CLusCommunityTarget*>(part);
    }

    char* m_community = nullptr;
};

}  // namespace

ILusCommunityTarget* lus_create_community_target(std::int32_t* status) {
    return lus::new_object<CLusCommunityTarget>(status);
}

ILusSnmpTarget* lus_create_target(std::int32_t kind, std::int32_t* status) {
    if (kind != ILusSnmpTarget::KIND_COMMUNITY) {
        luc::set_status(status, luc::kInvalidArg);
        return nullptr;
    }
    ILusCommunityTarget* target = lus_create_community_target(status);
    // as_target is a virtual call, so a failed creation must be caught before it.
    return target != nullptr ? target->as_target() : nullptr;
}
