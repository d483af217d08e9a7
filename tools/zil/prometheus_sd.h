// Printers found by `zil discover` as targets of Prometheus' file-based
// service discovery (file_sd_configs): a JSON list of {"targets", "labels"}.
#pragma once

#include <string>
#include <vector>

namespace zil_tool {

// One printer as discovery returns it, in display form.
struct DiscoveredPrinter {
    std::string address;
    std::string model;
    std::string sys_object_id;
};

// The document: printers with the same labels share one object; objects and
// targets are sorted, so a rerun that finds the same printers writes the same
// bytes. Labels: zil_model and zil_sys_object_id, left out when empty (an
// empty value is no label to Prometheus). No printers: "[]".
std::string prometheus_sd_document(const std::vector<DiscoveredPrinter>& printers);

// Replaces `path` with `content` so that a reader sees the old file or the
// new one, never part of either: a new file in the same directory, flushed
// to the disk, then renamed over `path`. The new file gets the mode a newly
// created file gets (0666 less the umask). An existing `path` that is not a
// regular file (a device, a link, a directory) is refused. On failure `path` is unchanged,
// the new file is gone, and *reason says what failed (a few words, with the
// system's message).
bool replace_file(const std::string& path, const std::string& content, std::string* reason);

}  // namespace zil_tool
