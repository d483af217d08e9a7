/*
 * Converts a StatusReport, already read from the printer, into members of a JSON document. Each
 * part becomes its own member, and a failed part carries an "error" object beside whatever data
 * was kept, so one failure does not hide the rest. The tables share one template that takes a
 * converter per record type, while printer and options are assembled by hand. Nothing here talks
 * to the printer.
 */
#include "status_json.h"

#include "error_text.h"
#include "printer_words.h"
#include "text_form.h"

namespace zil_tool {

namespace {

// A failed option becomes null and its status code is not carried into the JSON. Text was already
// escaped by read_option, so it must not go through display_text again, which would double its
// backslashes.
Json option_json(const OptionValue& v) {
    if (v.status != ZIL_OK) return nullptr;
    if (v.kind == OptionValue::Text) return v.text;
    if (v.kind == OptionValue::Boolean) return v.number != 0;
    return v.number;
}

template <typename Record>
Json records_json(const RecordList<Record>& list, const char* what, Json (*one)(const Record&)) {
    // "error" and "records" can both be present, because read_records keeps what it got before a
    // failure. "records" is written even when empty, so readers can rely on the array.
    Json section = Json::object();
    if (list.status != ZIL_OK) section["error"] = error_json(what, list.status);
    Json records = Json::array();
    for (const Record& r : list.records) records.push_back(one(r));
    section["records"] = std::move(records);
    return section;
}

// level_percent returns -1 when no percentage can be worked out, and that becomes null: level 125
// of 250 gives 50, but level -3 of 250 or any level of capacity 0 gives null.
Json percent_json(std::int32_t level, std::int32_t max_capacity) {
    const int percent = level_percent(level, max_capacity);
    return percent >= 0 ? Json(percent) : Json(nullptr);
}

}  // namespace

// The number is for programs and the sentence for people; failure_message builds the latter from
// the same code.
Json error_json(const std::string& what, std::int32_t code) {
    return Json{{"code", code}, {"message", failure_message(what, code)}};
}

void add_status_members(Json& document, const StatusReport& r) {
    Json printer = Json::object();
    // The members below are written on failure too. read_status resets the record in that case, so
    // they show zeroed values next to the error.
    if (r.printer_status != ZIL_OK) printer["error"] = error_json("cannot read the printer status", r.printer_status);
    printer["printer_status"] = r.printer.printer_status;
    printer["printer_status_text"] = printer_status_word(r.printer.printer_status);
    // The length is given explicitly because the four bytes may include zeros, at which a plain C
    // string would end. Bytes 01 00 00 80 come out as "01000080".
    printer["error_state"] = hex_bytes(std::string(reinterpret_cast<const char*>(r.printer.error_state), 4));
    printer["errors"] = detected_errors(r.printer.error_state);
    document["printer"] = std::move(printer);

    // The record type is named explicitly because it cannot be deduced from a lambda. The lambda
    // must stay without captures to convert to the function pointer records_json expects.
    document["input_trays"] = records_json<ZilInputTrayInfo>(
        r.inputs, "cannot read the input trays", [](const ZilInputTrayInfo& t) {
            // Levels and capacities are passed on raw, negative values included; "percent" is the
            // one derived member.
            return Json{{"type", t.type},
                        {"dim_unit", t.dim_unit},
                        {"media_dim_feed_declared", t.media_dim_feed_declared},
                        {"media_dim_xfeed_declared", t.media_dim_xfeed_declared},
                        {"media_dim_feed_chosen", t.media_dim_feed_chosen},
                        {"media_dim_xfeed_chosen", t.media_dim_xfeed_chosen},
                        {"capacity_unit", t.capacity_unit},
                        {"max_capacity", t.max_capacity},
                        {"current_level", t.current_level},
                        {"percent", percent_json(t.current_level, t.max_capacity)},
                        {"status", t.status},
                        {"media_name", display_text(t.media_name)},
                        {"name", display_text(t.name)},
                        {"description", display_text(t.description)},
                        {"media_type", display_text(t.media_type)},
                        {"media_color", display_text(t.media_color)}};
        });
    document["output_trays"] = records_json<ZilOutputTrayInfo>(
        r.outputs, "cannot read the output trays", [](const ZilOutputTrayInfo& t) {
            return Json{{"type", t.type},
                        {"status", t.status},
                        {"name", display_text(t.name)},
                        {"description", display_text(t.description)}};
        });
    document["toners"] = records_json<ZilTonerInfo>(r.toners, "cannot read the toner levels", [](const ZilTonerInfo& t) {
        return Json{{"supply_unit", t.supply_unit},
                    {"max_capacity", t.max_capacity},
                    {"level", t.level},
                    {"percent", percent_json(t.level, t.max_capacity)},
                    {"description", display_text(t.description)}};
    });
    document["alerts"] = records_json<ZilAlertInfo>(r.alerts, "cannot read the alerts", [](const ZilAlertInfo& a) {
        return Json{{"severity", a.severity},
                    {"group", a.group},
                    {"group_index", a.group_index},
                    {"location", a.location},
                    {"code", a.code},
                    {"description", display_text(a.description)}};
    });
    document["storage"] = records_json<ZilStorageInfo>(
        r.storage, "cannot read the storage table", [](const ZilStorageInfo& s) {
            return Json{{"type", s.type},
                        {"allocation_units", s.allocation_units},
                        {"size", s.size},
                        {"description", display_text(s.description)}};
        });
    document["devices"] = records_json<ZilDeviceInfo>(r.devices, "cannot read the device table", [](const ZilDeviceInfo& d) {
        return Json{{"type", d.type}, {"status", d.status}, {"description", display_text(d.description)}};
    });

    Json options = Json::object();
    // After a failed refresh read_options returns no values, so the object then holds just "error"
    // and an empty "InputTrays".
    if (r.options.refresh_status != ZIL_OK)
        options["error"] = error_json("cannot read the printer's options", r.options.refresh_status);
    // Options are keyed by name beside "error" and "InputTrays", so an option with either name
    // would collide with that member.
    for (const OptionValue& v : r.options.device) options[v.name] = option_json(v);
    Json trays = Json::array();
    for (const auto& tray : r.options.trays) {
        // One object per tray, in index order, with a failed option as null so that the tray keeps
        // its full set of keys.
        Json one = Json::object();
        for (const OptionValue& v : tray) one[v.name] = option_json(v);
        trays.push_back(std::move(one));
    }
    options["InputTrays"] = std::move(trays);
    document["options"] = std::move(options);
}

}  // namespace zil_tool
