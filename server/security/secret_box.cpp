/*
 * Loads or creates a key file and uses its key to seal and open secrets with XChaCha20-Poly1305,
 * and to derive a key check. fromKeyFile makes the file only when none exists, then reads the file
 * back through readSecretKey. readSecretKey refuses links, anything that is not a regular file,
 * files owned by another user and files others can access. seal puts a random nonce in front of
 * the ciphertext and encodes both in base64; open reverses these steps and reports any failure as
 * no value.
 */
#include "secret_box.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace orvane::server::crypto {

namespace {

// One 32-byte key serves both the AEAD and crypto_auth for keyCheck.
constexpr qsizetype secretKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr qsizetype secretNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
static_assert(secretKeyBytes == crypto_auth_KEYBYTES, "the sealing key also makes the key check");

// Closes a file descriptor however its scope is left.
struct OpenFile {
  // Copying is deleted so that only one owner closes the descriptor. A negative descriptor from a
  // failed open is never closed.
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  ~OpenFile()
  {
    if (fd >= 0)
      ::close(fd);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd;
};

// errno is read when the error is built, so it must be built right after the failing call;
// makeKeyFile restores errno for this reason.
std::runtime_error keyFileError(const QString& path, const char* what)
{
  return std::runtime_error("The key file " + path.toStdString() + " " + what + ": " + std::strerror(errno));
}

std::runtime_error refusedKeyFile(const QString& path, const QString& what)
{
  return std::runtime_error(QStringLiteral("The key file %1 %2. Put the key there as a file of the server's user and start again.")
                                .arg(path, what)
                                .toStdString());
}

QByteArray readSecretKey(const QString& path)
{
  // Never through a link, which could lead anywhere, and never waiting on a pipe or device.
  const OpenFile file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // With O_NOFOLLOW, open fails with ELOOP when the last path component is a link, which is
  // reported on its own. O_NONBLOCK keeps a FIFO from blocking the open.
  if (file.fd < 0 && errno == ELOOP)
    throw refusedKeyFile(path, QStringLiteral("is a symbolic link"));
  struct stat status {};
  // fstat works on the open descriptor, so the checks below apply to the very file that is then
  // read.
  if (file.fd < 0 || ::fstat(file.fd, &status) != 0)
    throw keyFileError(path, "cannot be read");
  if (!S_ISREG(status.st_mode))
    throw refusedKeyFile(path, QStringLiteral("is not a regular file"));
  // The owner must be the effective user the server runs as.
  if (status.st_uid != ::geteuid())
    throw refusedKeyFile(path, QStringLiteral("belongs to another user (uid %1)").arg(status.st_uid));
  // As for SSH and TLS keys: a key others could read may be known already, so the server does not
  // quietly go on with it.
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    // The mode is shown as four octal digits, for example 0644.
    throw std::runtime_error(QStringLiteral("The key file %1 is open to other users (mode %2). Make it the server's user's alone "
                                            "(chmod 600 %1) and start again.")
                                 .arg(path)
                                 .arg(status.st_mode & 0777, 4, 8, QChar(u'0'))
                                 .toStdString());
  }
  // The buffer is one byte larger than a key. A file with extra bytes reads 33 and is rejected, a
  // short file reads fewer, and a read error gives -1; only exactly 32 bytes pass.
  QByteArray key(secretKeyBytes + 1, Qt::Uninitialized);
  const ssize_t got = ::read(file.fd, key.data(), size_t(key.size()));
  if (got != secretKeyBytes)
    throw std::runtime_error("The key file " + path.toStdString() + " is damaged");
  key.resize(secretKeyBytes);
  return key;
}

// Writes a new key to a file of its own (mode 0600 from the start) and links it in under the name,
// so nobody ever reads the key file half-written; a file already there is kept.
void makeKeyFile(const QString& path)
{
  // The key is written under a unique temporary name that mkostemp creates with mode 0600. link
  // then publishes it without ever replacing an existing file.
  QByteArray key(secretKeyBytes, Qt::Uninitialized);
  randombytes_buf(key.data(), size_t(key.size()));
  QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
  const OpenFile file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.fd < 0)
    throw keyFileError(path, "cannot be made");
  const ssize_t wrote = ::write(file.fd, key.constData(), size_t(key.size()));
  // A short write returns a count without setting errno, so EIO gives the error message a reason.
  if (wrote >= 0 && wrote < key.size())
    errno = EIO;  // a short write sets none
  const bool written = wrote == key.size() && ::fsync(file.fd) == 0;
  // The key is wiped from memory whether or not the write succeeded. The key kept in use is the
  // one read back from the file.
  sodium_memzero(key.data(), size_t(key.size()));
  // EEXIST means another process published its key first. That counts as success, and that file is
  // the one read afterwards.
  const bool linked = written && (::link(temporary.constData(), QFile::encodeName(path).constData()) == 0 || errno == EEXIST);
  // unlink may overwrite errno, so the earlier failure is saved and restored for keyFileError.
  const int failure = errno;
  ::unlink(temporary.constData());
  errno = failure;
  if (!linked)
    throw keyFileError(path, "cannot be written");
}

}  // namespace

SecretBox SecretBox::fromKeyFile(const QString& path)
{
  // Between this check and makeKeyFile another process may create the file; the EEXIST case of the
  // link covers that.
  if (!QFileInfo::exists(path))
    makeKeyFile(path);
  // Read back whatever is there now: another server starting at the same time may have linked its
  // key first.
  return SecretBox(readSecretKey(path));
}

QString SecretBox::keyCheck() const
{
  // The same key always gives the same check. crypto_auth gives 32 bytes, which become 64 hex
  // characters.
  static constexpr QByteArrayView label("orvane app password key check");
  QByteArray mac(crypto_auth_BYTES, Qt::Uninitialized);
  crypto_auth(reinterpret_cast<unsigned char*>(mac.data()), reinterpret_cast<const unsigned char*>(label.data()),
              static_cast<unsigned long long>(label.size()), reinterpret_cast<const unsigned char*>(key_.constData()));
  return QString::fromLatin1(mac.toHex());
}

QString SecretBox::seal(const QByteArray& plain) const
{
  // The layout is a 24-byte nonce, then the ciphertext, then a 16-byte tag. For example, a 10-byte
  // secret becomes 24+10+16 = 50 bytes, or 68 base64 characters.
  QByteArray sealed(secretNonceBytes + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  // A fresh random nonce is drawn for each seal, so sealing the same text twice gives different
  // strings.
  randombytes_buf(out, secretNonceBytes);
  unsigned long long length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(out + secretNonceBytes, &length, reinterpret_cast<const unsigned char*>(plain.constData()),
                                             static_cast<unsigned long long>(plain.size()), nullptr, 0, nullptr, out,
                                             reinterpret_cast<const unsigned char*>(key_.constData()));
  // The encrypt call reports its output length (plain size plus the tag); the buffer is trimmed to
  // match.
  sealed.resize(secretNonceBytes + qsizetype(length));
  return QString::fromLatin1(sealed.toBase64());
}

std::optional<QByteArray> SecretBox::open(const QString& sealed) const
{
  const QByteArray bytes = QByteArray::fromBase64(sealed.toLatin1());
  // Anything shorter than nonce plus tag (40 bytes) cannot be output of seal, so it returns none
  // before decrypting.
  if (bytes.size() < secretNonceBytes + qsizetype(crypto_aead_xchacha20poly1305_ietf_ABYTES))
    return std::nullopt;
  QByteArray plain(bytes.size() - secretNonceBytes, Qt::Uninitialized);
  unsigned long long length = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
  // The nonce is read from the first 24 bytes. Decryption checks the tag first, so a wrong key,
  // altered bytes or truncated text all return nonzero and give none.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr, in + secretNonceBytes,
                                                 static_cast<unsigned long long>(bytes.size() - secretNonceBytes), nullptr, 0, in,
                                                 reinterpret_cast<const unsigned char*>(key_.constData())) != 0)
    return std::nullopt;
  plain.resize(qsizetype(length));
  return plain;
}

}  // namespace orvane::server::crypto
