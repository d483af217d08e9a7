/*
 * Groups printers by their labels in a sorted map, then turns each group into one JSON object and
 * writes the array as indented text ending in a newline.
 */
#include "prometheus_sd.h"

#include <map>
#include <set>
#include <utility>

#include "json_output.h"

namespace zil_tool {

std::string prometheus_sd_document(const std::vector<DiscoveredPrinter>& printers) {
    // Label set -> targets; std::map and std::set give the sorted order.
    std::map<std::vector<std::pair<std::string, std::string>>, std::set<std::string>> groups;
    for (const DiscoveredPrinter& p : printers) {
        // Labels are added in a fixed order, so printers with equal values build equal keys.
        // Printers with neither value share the empty key.
        std::vector<std::pair<std::string, std::string>> labels;
        if (!p.model.empty()) labels.emplace_back("zil_model", p.model);
        if (!p.sys_object_id.empty()) labels.emplace_back("zil_sys_object_id", p.sys_object_id);
        // The set drops an address repeated under the same labels.
        groups[labels].insert(p.address);
    }
    Json document = Json::array();
    for (const auto& [labels, targets] : groups) {
        Json label_object = Json::object();
        for (const auto& [name, value] : labels) label_object[name] = value;
        document.push_back(Json{{"targets", Json(targets)}, {"labels", std::move(label_object)}});
    }
    // Invalid UTF-8 becomes U+FFFD rather than an exception.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace zil_tool
