/*
 * Breaks a request into smaller ones, exchanges them in turn and puts the results back into the
 * caller's PDU. fragment_pdu moves the bindings into clones of the PDU, fragment_process runs each
 * clone through _send_and_receive, and merge_fragments moves the bindings back. A clone that must
 * itself be split goes through fragment_process again and is merged before the next one is sent.
 * Bindings are moved rather than copied, so while the exchanges run they live in the fragments and
 * the error path has to bring them back.
 */
#include <new>

#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/varbind.h"
#include "snmp/session/request_session_impl.h"
#include "snmp/session/session_status.h"

namespace {

// Moves every binding of `from` to the end of `to`, in order. Returns the
// number moved; a binding the target list cannot take is released and
// reported through *status.
std::size_t move_bindings(ILusPdu* from, ILusPdu* to, std::int32_t* status) {
    // Counts refused bindings too, because merge_fragments uses the number to find where the next
    // fragment started in the original request.
    std::size_t moved = 0;
    // The loop variable owns the binding until push_back has taken it, so a refused one is freed
    // at the end of its turn.
    while (luc::Owned<ILusVarBind> binding{from->pop_front()}) {
        const std::int32_t pushed = to->push_back(binding.get());
        if (pushed == luc::kOk) {
            binding.release();
        } else {
            *status = pushed;
        }
        ++moved;
    }
    return moved;
}

// Appends to `fragments` `count` clones of `pdu`, each with the next run of
// `bindings` (the first total % count runs one binding longer).
std::int32_t split_bindings(ILusPdu* pdu, ILusVarBindList* bindings, CLusFragmentList* fragments,
                            std::size_t count) {
    const std::size_t total = bindings != nullptr ? bindings->count() : 0;
    // Ten bindings in 3 fragments give per 3 and rest 1, hence runs of 4, 3 and 3.
    const std::size_t per = total / count;
    const std::size_t rest = total % count;
    // Fewer bindings than fragments, such as one binding to be split in 2, is refused before
    // anything is moved. This also covers a null list, whose total is 0, so the loop below can use
    // bindings freely.
    if (per == 0) {
        luc_log("snmp", LOG_ERROR, "[RequestSession::fragment_pdu] can't fragment the packet[%d] any more.",
                pdu->get_request_id());
        return lus::kCannotFragment;
    }
    std::int32_t result = luc::kOk;
    for (std::size_t i = 0; i < count; ++i) {
        luc::Owned<ILusPdu> fragment(pdu->clone(&result));
        ILusVarBindList* part = fragment != nullptr ? bindings->take_head(i < rest ? per + 1 : per, &result) : nullptr;
        // Out of memory: the bindings already moved go with the fragments.
        if (part == nullptr) return result != luc::kOk ? result : luc::kNoMemory;
        fragment->set_varbind_list(part);
        // append does not check the capacity; it holds because fragment_pdu creates the list for
        // exactly count entries.
        fragments->append(fragment.release());
    }
    return luc::kOk;
}

}  // namespace

CLusFragmentList* CLusFragmentList::create(std::size_t capacity, std::int32_t* status) noexcept {
    auto* list = new (std::nothrow) CLusFragmentList();
    if (list != nullptr) {
        list->m_items = new (std::nothrow) ILusPdu*[capacity];
        if (list->m_items == nullptr) {
            delete list;
            list = nullptr;
        }
    }
    luc::set_status(status, list != nullptr ? luc::kOk : luc::kNoMemory);
    return list;
}

CLusFragmentList::~CLusFragmentList() {
    // Slots from m_count on were never written, so only the appended PDUs may be released.
    for (std::size_t i = 0; i < m_count; ++i) m_items[i]->release();
    delete[] m_items;
}

void CLusFragmentList::release() noexcept { delete this; }

CLusFragmentList* CLusRequestSession::fragment_pdu(ILusPdu* pdu, std::int32_t count, std::int32_t* status) {
    if (pdu == nullptr || count <= 0) {
        luc::set_status(status, luc::kInvalidArg);
        return nullptr;
    }
    std::int32_t result = luc::kOk;
    luc::Owned<CLusFragmentList> fragments(CLusFragmentList::create(static_cast<std::size_t>(count), &result));
    if (fragments == nullptr) {
        luc::set_status(status, result);
        return nullptr;
    }
    // Taken off before the cloning, so that the clones come without bindings and get just their
    // own run.
    ILusVarBindList* bindings = pdu->take_varbind_list();
    result = split_bindings(pdu, bindings, fragments.get(), static_cast<std::size_t>(count));
    // After a full split this list is empty, which lets the later merge restore the order by
    // appending. After a refused split it is still complete.
    pdu->set_varbind_list(bindings);
    luc::set_status(status, result);
    return result == luc::kOk ? fragments.release() : nullptr;
}

std::int32_t CLusRequestSession::fragment_process(ILusPdu* pdu, ILusSnmpTarget* target, std::int32_t count) {
    std::int32_t result = luc::kOk;
    luc::Owned<CLusFragmentList> fragments(fragment_pdu(pdu, count, &result));
    if (fragments == nullptr) return result;
    luc_log("snmp", LOG_INFO, "[RequestSession::fragment_process] packet[%d] is fragmented to %d.",
            pdu->get_request_id(), static_cast<int>(fragments->count()));

    for (std::size_t i = 0; i < fragments->count(); ++i) {
        ILusPdu* fragment = fragments->at(i);
        std::int32_t again = 0;
        result = _send_and_receive(fragment, target, &again);
        // The inner call leaves its merged answer in this fragment, and its result replaces the
        // one that asked for the split.
        if (again != 0) result = fragment_process(fragment, target, again);
        if (result != luc::kOk) {
            // The request fails, but the caller keeps all its bindings in order.
            std::int32_t ignored = luc::kOk;
            for (std::size_t j = 0; j < fragments->count(); ++j) move_bindings(fragments->at(j), pdu, &ignored);
            return result;
        }
    }
    // Reached only when every fragment was exchanged with kOk; an SNMP error status inside a reply
    // is dealt with in the merge.
    return merge_fragments(fragments.get(), pdu);
}

// Takes the type from the first fragment and the error from the first fragment that reports one. A
// binding that cannot be stored does not stop the merge, but its status is returned.
std::int32_t CLusRequestSession::merge_fragments(CLusFragmentList* list, ILusPdu* pdu) {
    if (list == nullptr || pdu == nullptr) return luc::kInvalidArg;
    if (list->count() > 0) pdu->set_type(list->at(0)->get_type());
    pdu->set_error_status(0);
    pdu->set_error_index(0);
    std::int32_t status = luc::kOk;
    std::int64_t offset = 0;
    for (std::size_t i = 0; i < list->count(); ++i) {
        ILusPdu* fragment = list->at(i);
        // The PDU's own status, cleared above, serves as the mark that no error was found yet.
        // Error index 2 in the second of fragments holding 4, 3 and 3 bindings becomes 4 + 2 = 6.
        if (pdu->get_error_status() == 0 && fragment->get_error_status() != 0) {
            pdu->set_error_status(fragment->get_error_status());
            pdu->set_error_index(offset + fragment->get_error_index());
        }
        offset += static_cast<std::int64_t>(move_bindings(fragment, pdu, &status));
    }
    return status;
}
