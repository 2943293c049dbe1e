#include "secret_box.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace orvane::server::crypto {

namespace {

constexpr qsizetype secretKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr qsizetype secretNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;

QByteArray readSecretKey(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("Cannot read the key file " + path.toStdString());
  const QByteArray key = file.read(secretKeyBytes + 1);
  if (key.size() != secretKeyBytes)
    throw std::runtime_error("The key file " + path.toStdString() + " is damaged");
  return key;
}

}  // namespace

SecretBox SecretBox::fromKeyFile(const QString& path)
{
  if (QFileInfo::exists(path))
    return SecretBox(readSecretKey(path));
  QByteArray key(secretKeyBytes, Qt::Uninitialized);
  randombytes_buf(key.data(), size_t(key.size()));
  // Made with its mode at once (never readable by others, not even for a moment); another server
  // that made it first wins, and its key is read.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST)
      return SecretBox(readSecretKey(path));
    throw std::runtime_error("Cannot make the key file " + path.toStdString());
  }
  const bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    QFile::remove(path);
    throw std::runtime_error("Cannot write the key file " + path.toStdString());
  }
  sodium_memzero(key.data(), size_t(key.size()));
  return SecretBox(readSecretKey(path));
}

QString SecretBox::seal(const QByteArray& plain) const
{
  QByteArray sealed(secretNonceBytes + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  randombytes_buf(out, secretNonceBytes);
  unsigned long long length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(out + secretNonceBytes, &length, reinterpret_cast<const unsigned char*>(plain.constData()),
                                             static_cast<unsigned long long>(plain.size()), nullptr, 0, nullptr, out,
                                             reinterpret_cast<const unsigned char*>(key_.constData()));
  sealed.resize(secretNonceBytes + qsizetype(length));
  return QString::fromLatin1(sealed.toBase64());
}

std::optional<QByteArray> SecretBox::open(const QString& sealed) const
{
  const QByteArray bytes = QByteArray::fromBase64(sealed.toLatin1());
  if (bytes.size() < secretNonceBytes + qsizetype(crypto_aead_xchacha20poly1305_ietf_ABYTES))
    return std::nullopt;
  QByteArray plain(bytes.size() - secretNonceBytes, Qt::Uninitialized);
  unsigned long long length = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr, in + secretNonceBytes,
                                                 static_cast<unsigned long long>(bytes.size() - secretNonceBytes), nullptr, 0, in,
                                                 reinterpret_cast<const unsigned char*>(key_.constData())) != 0)
    return std::nullopt;
  plain.resize(qsizetype(length));
  return plain;
}

}  // namespace orvane::server::crypto
