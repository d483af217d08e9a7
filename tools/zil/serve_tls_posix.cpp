/*
 * Turns a YAML web configuration into a WebConfig and builds the HTTP or HTTPS server from it.
 * load_web_config reads the file and hands the text to parse_web_config, which delegates each
 * top-level section to its own parser and stops at the first problem with a sentence in *error.
 * make_http_server then loads the certificate and key that parsing has only resolved and opened.
 * password_matches checks a password against a bcrypt hash, and its set of earlier matches is
 * shared by all threads behind a mutex.
 */
#include "serve_tls.h"

#include <crypt.h>
#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <yaml-cpp/yaml.h>

#include <array>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <set>
#include <sstream>

namespace zil_tool {

namespace {

std::string at(const std::string& source, const YAML::Node& node) {
    const YAML::Mark mark = node.Mark();
    return mark.is_null() ? source : source + " line " + std::to_string(mark.line + 1);
}

// Returning false here lets a caller set the message and leave in one statement.
bool fail(std::string* error, const std::string& sentence) {
    *error = sentence;
    return false;
}

// Relative paths are taken from the directory of the configuration file, not from the working
// directory: "tls/a.pem" with base "/etc/zil" becomes "/etc/zil/tls/a.pem". Absolute paths stay as
// written.
std::string resolved(const std::string& base_dir, const std::string& path) {
    if (path.empty() || path[0] == '/' || base_dir.empty()) return path;
    return base_dir + "/" + path;
}

bool scalar(const YAML::Node& node, const std::string& where, const std::string& key, std::string* out,
            std::string* error) {
    // A key with nothing after it parses as null, not as a scalar, so it is refused along with an
    // explicitly empty string. After success *out is therefore non-empty.
    if (!node.IsScalar() || node.Scalar().empty())
        return fail(error, where + ": " + key + " needs a value");
    *out = node.Scalar();
    return true;
}

bool readable(const std::string& path) { return std::ifstream(path).good(); }

bool parse_tls(const YAML::Node& tls, const std::string& source, const std::string& base_dir, WebConfig* out,
               std::string* error) {
    if (!tls.IsMap()) return fail(error, at(source, tls) + ": tls_server_config must hold cert_file and key_file");
    std::string min_version = "TLS12";
    for (const auto& entry : tls) {
        const std::string key = entry.first.Scalar();
        const std::string where = at(source, entry.first);
        if (key == "cert_file") {
            if (!scalar(entry.second, where, key, &out->cert_file, error)) return false;
            out->cert_file = resolved(base_dir, out->cert_file);
        } else if (key == "key_file") {
            if (!scalar(entry.second, where, key, &out->key_file, error)) return false;
            out->key_file = resolved(base_dir, out->key_file);
        } else if (key == "min_version") {
            if (!scalar(entry.second, where, key, &min_version, error)) return false;
            // These two values are known but too old, so they get their own sentence instead of
            // the general one below.
            if (min_version == "TLS10" || min_version == "TLS11")
                return fail(error, where + ": min_version " + min_version +
                                       " is below TLS12, the oldest version zil serve accepts");
            if (min_version != "TLS12" && min_version != "TLS13")
                return fail(error, where + ": min_version must be TLS12 or TLS13");
        } else {
            // An unknown key is an error rather than being skipped, so a misspelled setting cannot
            // go unnoticed.
            return fail(error, where + ": tls_server_config has no key \"" + key +
                                   "\" in zil serve (it knows cert_file, key_file and min_version)");
        }
    }
    out->min_version = min_version == "TLS13" ? TLS1_3_VERSION : TLS1_2_VERSION;
    // scalar() has already refused empty values, so an empty path here means that the key was
    // absent.
    if (out->cert_file.empty() || out->key_file.empty())
        return fail(error, at(source, tls) + ": tls_server_config needs both cert_file and key_file");
    // This only proves that both files open. Whether they hold a usable certificate and a matching
    // key comes out in make_http_server.
    for (const std::string* path : {&out->cert_file, &out->key_file})
        if (!readable(*path)) return fail(error, source + ": cannot read " + *path);
    return true;
}

bool bcrypt_hash(const std::string& hash) {
    // A bcrypt string is 60 characters: a prefix such as "$2b$12$" takes 7, the salt 22 and the
    // checksum 31. The size is tested first, which makes the indexing that follows valid.
    if (hash.size() != 60 || hash[0] != '$' || hash[1] != '2' || std::strchr("aby", hash[2]) == nullptr ||
        hash[3] != '$')
        return false;
    // The library must take it as a setting too (cost in range, its alphabet).
    auto data = std::unique_ptr<crypt_data>(new (std::nothrow) crypt_data{});
    if (!data) return false;
    // Hashing the empty password runs the whole bcrypt computation, so loading a configuration
    // costs one such run per user. The result is dropped; what counts is that crypt_r accepted the
    // setting, since on failure it returns null or a string that does not start with '$'.
    const char* out = crypt_r("", hash.c_str(), data.get());
    return out != nullptr && out[0] == '$';
}

bool parse_users(const YAML::Node& users, const std::string& source, WebConfig* out, std::string* error) {
    // A section header with no entries under it is accepted and adds no users.
    if (users.IsNull()) return true;
    if (!users.IsMap())
        return fail(error, at(source, users) + ": basic_auth_users must hold USER: BCRYPT-HASH lines");
    for (const auto& entry : users) {
        const std::string name = entry.first.Scalar();
        const std::string where = at(source, entry.first);
        // Basic authentication sends "user:password" and splits at the first colon, so a name
        // containing ':' could never be matched.
        bool plain = !name.empty();
        for (const char c : name)
            if (c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) plain = false;
        if (!plain) return fail(error, where + ": a user name must be non-empty, without ':' or control characters");
        // The hash is never repeated in a sentence.
        if (!entry.second.IsScalar() || !bcrypt_hash(entry.second.Scalar()))
            return fail(error, where + ": the password of user \"" + name + "\" is not a bcrypt hash");
        out->users[name] = entry.second.Scalar();
    }
    return true;
}

std::string openssl_reason() {
    // This takes the oldest queued error, then empties the queue so that nothing is left to be
    // blamed on a later call. A second call in a row therefore finds no reason.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "OpenSSL gave no reason";
    const char* reason = ERR_reason_error_string(code);
    return reason != nullptr ? reason : "OpenSSL error " + std::to_string(code);
}

}  // namespace

bool parse_web_config(const std::string& text, const std::string& source, const std::string& base_dir,
                      WebConfig* config, std::string* error) {
    // The result is built in a local and moved out at the end, so *config keeps its old value on
    // every failing path.
    WebConfig out;
    try {
        const YAML::Node root = YAML::Load(text);
        // A document without content is valid and yields a default WebConfig.
        if (!root.IsNull()) {
            if (!root.IsMap())
                return fail(error, at(source, root) + ": expected the keys tls_server_config and basic_auth_users");
            for (const auto& entry : root) {
                const std::string key = entry.first.Scalar();
                if (key == "tls_server_config") {
                    if (!parse_tls(entry.second, source, base_dir, &out, error)) return false;
                } else if (key == "basic_auth_users") {
                    if (!parse_users(entry.second, source, &out, error)) return false;
                } else {
                    return fail(error, at(source, entry.first) + ": unknown key \"" + key +
                                           "\" (zil serve knows tls_server_config and basic_auth_users)");
                }
            }
        }
    } catch (const YAML::Exception& e) {
        // YAML::Exception derives from std::exception, so it has to be caught first for the line
        // number and message to be used.
        return fail(error, source + " line " + std::to_string(e.mark.line + 1) + ": not valid YAML (" + e.msg + ")");
    } catch (const std::exception&) {
        return fail(error, source + ": cannot be read as a web configuration");
    }
    *config = std::move(out);
    return true;
}

bool load_web_config(const std::string& path, WebConfig* config, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) return fail(error, "cannot read the web configuration file " + path);
    const std::size_t slash = path.rfind('/');
    // "conf/web.yml" gives "conf" and "web.yml" gives ".". For "/web.yml" the slash is at 0, and
    // one character is kept so that the base is "/" and not empty.
    const std::string base_dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    return parse_web_config(text.str(), path, base_dir, config, error);
}

std::unique_ptr<httplib::Server> make_http_server(const WebConfig& config, std::string* error) {
    // config.users is not looked at here: the returned server does not ask for passwords by
    // itself, so the caller has to do that through password_matches.
    if (!config.tls()) return std::make_unique<httplib::Server>();
    std::string reason;
    // The callback runs inside the SSLServer constructor, which is why it may capture locals by
    // reference and why reason can be read right afterwards. Returning false leaves the server
    // invalid.
    auto server = std::make_unique<httplib::SSLServer>([&](SSL_CTX& ctx) {
        // The OpenSSL error queue belongs to the thread and may hold older entries, which
        // openssl_reason would otherwise report first.
        ERR_clear_error();
        if (SSL_CTX_set_min_proto_version(&ctx, config.min_version) != 1) {
            reason = "cannot set the lowest TLS version: " + openssl_reason();
            return false;
        }
        SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
        // The certificate goes in before the key, so that OpenSSL can compare the key with it
        // while loading.
        if (SSL_CTX_use_certificate_chain_file(&ctx, config.cert_file.c_str()) != 1) {
            reason = "cannot use the certificate file " + config.cert_file + ": " + openssl_reason();
            return false;
        }
        const bool key_used = SSL_CTX_use_PrivateKey_file(&ctx, config.key_file.c_str(), SSL_FILETYPE_PEM) == 1;
        // A key that loads but belongs to another certificate also makes the call fail. That
        // reason is let through to the clearer sentence below, and other failures are reported as
        // an unusable key file.
        if (!key_used && ERR_GET_REASON(ERR_peek_last_error()) != X509_R_KEY_VALUES_MISMATCH) {
            reason = "cannot use the key file " + config.key_file + ": " + openssl_reason();
            return false;
        }
        if (!key_used || SSL_CTX_check_private_key(&ctx) != 1) {
            reason = "the key file " + config.key_file + " does not belong to the certificate file " +
                     config.cert_file;
            ERR_clear_error();
            return false;
        }
        return true;
    });
    if (!server->is_valid()) {
        *error = reason.empty() ? "cannot set up TLS: " + openssl_reason() : reason;
        return nullptr;
    }
    return server;
}

bool password_matches(const std::string& hash, const std::string& password) {
    // bcrypt is slow on purpose, tens of milliseconds a check: passwords that
    // matched are remembered by a digest of hash and password (never the
    // password), so that every scrape does not pay it again.
    using Digest = std::array<unsigned char, SHA256_DIGEST_LENGTH>;
    static std::mutex mutex;
    static std::set<Digest> matched;
    Digest digest{};
    // The NUL byte keeps the two parts apart: without it, hash "ab" with password "c" and hash "a"
    // with password "bc" would give the same digest.
    std::string keyed = hash + '\0' + password;
    const bool digested = SHA256(reinterpret_cast<const unsigned char*>(keyed.data()), keyed.size(), digest.data()) !=
                          nullptr;
    // The joined buffer contains the password in clear and is wiped before it is freed.
    OPENSSL_cleanse(keyed.data(), keyed.size());
    if (digested) {
        // The lock covers the lookup only. crypt_r below runs without it, so slow checks on
        // different threads do not wait for each other.
        std::lock_guard<std::mutex> lock(mutex);
        if (matched.count(digest) != 0) return true;
    }

    // crypt_data is large, so it lives on the heap, and crypt_r needs it zeroed before first use.
    // If memory runs out the password is refused.
    auto data = std::unique_ptr<crypt_data>(new (std::nothrow) crypt_data{});
    if (!data) return false;
    const char* out = crypt_r(password.c_str(), hash.c_str(), data.get());
    // The lengths are compared before CRYPTO_memcmp, which reads hash.size() bytes from both sides
    // and takes the same time wherever they differ.
    const bool same = out != nullptr && out[0] == '$' && std::strlen(out) == hash.size() &&
                      CRYPTO_memcmp(out, hash.data(), hash.size()) == 0;
    OPENSSL_cleanse(data.get(), sizeof(crypt_data));
    // Failed attempts are not remembered, so each wrong password pays the full bcrypt cost.
    // Without a digest the answer still holds but is not cached.
    if (same && digested) {
        std::lock_guard<std::mutex> lock(mutex);
        // The set is emptied when it reaches 256 entries, which bounds its memory. Passwords
        // dropped this way go through bcrypt once more.
        if (matched.size() >= 256) matched.clear();
        matched.insert(digest);
    }
    return same;
}

}  // namespace zil_tool
