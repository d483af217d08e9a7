// The targets of `zil poll`: addresses, host names and IPv4 ranges in CIDR
// form, from the command line or a file, each kept once.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <unordered_set>
#include <vector>

namespace zil_tool {

class TargetList {
public:
    // At most `max_targets` targets in all.
    explicit TargetList(std::size_t max_targets) : max_targets_(max_targets) {}

    // Adds one target as a user writes it: an address, a host name, or an
    // IPv4 range ("10.1.2.0/24": without its network and broadcast addresses,
    // except /31 and /32). False with a sentence when it is refused.
    bool add(const std::string& text, std::string* sentence);

    // Adds one target per line of `in`; '#' starts a comment, blank lines
    // are skipped. A refused line is named as "<source> line <n>".
    bool add_lines(std::istream& in, const std::string& source, std::string* sentence);

    // In the order first named.
    const std::vector<std::string>& targets() const { return targets_; }

private:
    bool add_one(std::string target, std::string* sentence);
    bool add_range(const std::string& text, std::string* sentence);

    std::size_t max_targets_;
    std::vector<std::string> targets_;
    std::unordered_set<std::string> seen_;
};

}  // namespace zil_tool
