/*
 * Stores one secret per key, either in the desktop's secret service or in a file only its owner
 * can read. Keep tries the service first and falls back to the file; the store it returns is what
 * the caller must hand to Fetch later. Fetch looks only in the store it is given, while Forget
 * clears both. Calls to libsecret wait on ServiceAvailable, and a build without
 * GAME_HAVE_LIBSECRET uses the file alone.
 */
#include "platform/secret/SecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#ifdef GAME_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace platform::secret
{
namespace
{
constexpr size_t kMaxFileBytes = 4096;

#ifdef GAME_HAVE_LIBSECRET
// Storing, looking up and clearing share this schema and its "key" attribute, so changing either
// would leave entries already stored unfound.
const SecretSchema* Schema()
{
    static const SecretSchema s_Schema = {"org.tessarand.Login",
                                          SECRET_SCHEMA_NONE,
                                          {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                          0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s_Schema;
}
#endif

bool WriteUserOnlyFile(const std::string& path, const std::string& bytes)
{
    // The bytes go to a sibling file that is renamed over path at the end, so a failed write
    // leaves the previous secret intact.
    const std::string tmp = path + ".tmp";
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The mode given to open counts only when the file is created; this also narrows a leftover
    // .tmp.
    bool ok = fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < bytes.size())
    {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // fsync and close stand left of && so that they run even after a failed write; otherwise the
    // descriptor would leak.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(tmp.c_str());
    return ok;
}

bool ReadUserOnlyFile(const std::string& path, std::string& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st{};
    // Tests the open descriptor, not the path, so the file checked is the file read. Mode 0640 &
    // 077 gives 040 and is refused; 0600 gives 0 and passes.
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) == 0 &&
                    st.st_uid == getuid() && static_cast<size_t>(st.st_size) <= kMaxFileBytes;
    bytes.clear();
    if (ok)
    {
        char buffer[512];
        ssize_t n;
        // Bounds a file that grows after fstat: at most 4096 + 512 bytes are gathered, and the
        // return below then refuses them.
        while ((n = read(fd, buffer, sizeof buffer)) > 0 && bytes.size() <= kMaxFileBytes)
            bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok && bytes.size() <= kMaxFileBytes;
}
}  // namespace

bool ServiceAvailable()
{
#ifdef GAME_HAVE_LIBSECRET
    const char* pBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return !std::getenv("GAME_HEADLESS") && pBus && *pBus;
#else
    return false;
#endif
}

Store Keep(const std::string& key, const std::string& secret, const std::string& filePath)
{
#ifdef GAME_HAVE_LIBSECRET
    if (ServiceAvailable())
    {
        GError* pError = nullptr;
        const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Tessarand login",
                                                       secret.c_str(), nullptr, &pError, "key", key.c_str(), nullptr);
        if (pError)
            g_error_free(pError);
        if (ok)
        {
            // Removes the copy an earlier fallback to the file may have left.
            unlink(filePath.c_str());
            return Store::Service;
        }
    }
#endif
    (void)key;
    return WriteUserOnlyFile(filePath, secret) ? Store::File : Store::None;
}

bool Fetch(Store store, const std::string& key, const std::string& filePath, std::string& secret)
{
    secret.clear();
    if (store == Store::File)
        return ReadUserOnlyFile(filePath, secret);
#ifdef GAME_HAVE_LIBSECRET
    if (store == Store::Service && ServiceAvailable())
    {
        GError* pError = nullptr;
        gchar* pText = secret_password_lookup_sync(Schema(), nullptr, &pError, "key", key.c_str(), nullptr);
        if (pError)
            g_error_free(pError);
        // Null means either no entry or a failed lookup; both count as no secret.
        if (!pText)
            return false;
        secret = pText;
        secret_password_free(pText);
        return true;
    }
#endif
    (void)key;
    return false;
}

void Forget(const std::string& key, const std::string& filePath)
{
    unlink(filePath.c_str());
#ifdef GAME_HAVE_LIBSECRET
    if (ServiceAvailable())
    {
        GError* pError = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &pError, "key", key.c_str(), nullptr);
        if (pError)
            g_error_free(pError);
    }
#endif
    (void)key;
}
}  // namespace platform::secret
