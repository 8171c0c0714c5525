#include "core/text/path_text.h"

#include <QFile>

#include "core/text/cp1252.h"

namespace quillo {

namespace {

// The length of the UTF-8 sequence that starts with `lead`; 0 when `lead`
// starts none of two to four bytes.
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `code` is one Windows-1252 byte, read back as itself.
bool InCp1252(char32_t code) {
  if (code > 0xFFFF) return false;
  const std::string byte = ToCp1252(QString(QChar(static_cast<char16_t>(code))));
  return byte.size() == 1 && Cp1252ToUnicode(static_cast<unsigned char>(byte[0])) == code;
}

}  // namespace

QString PathQString(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path PathFromQString(const QString& text) {
  return QFile::encodeName(text).toStdString();
}

std::string PathText(const std::filesystem::path& path) {
  const QString name = PathQString(path);
  std::string text;
  text.reserve(path.native().size());
  for (char32_t code : name.toUcs4()) {
    if (InCp1252(code)) {
      text += ToCp1252(QString::fromUcs4(&code, 1));
    } else {
      text += kPathLetterMark;
      text += QString::fromUcs4(&code, 1).toStdString();
    }
  }
  return text;
}

QString MessageQString(const std::string& message) {
  QString shown;
  shown.reserve(static_cast<qsizetype>(message.size()));
  for (size_t at = 0; at < message.size(); ++at) {
    const unsigned char byte = static_cast<unsigned char>(message[at]);
    if (message[at] == kPathLetterMark && at + 1 < message.size()) {
      const size_t length = Utf8SequenceLength(static_cast<unsigned char>(message[at + 1]));
      if (length && at + 1 + length <= message.size()) {
        const QString letter =
            QString::fromUtf8(message.data() + at + 1, static_cast<qsizetype>(length));
        const QList<uint> codes = letter.toUcs4();
        // Only a whole letter that Windows-1252 lacks was marked; U+FFFD
        // stands for a byte of a file name that is no UTF-8.
        const bool whole =
            codes.size() == 1 && !InCp1252(codes[0]) &&
            (codes[0] != 0xFFFD || message.compare(at + 1, length, "\xEF\xBF\xBD") == 0);
        if (whole) {
          shown += letter;
          at += length;
          continue;
        }
      }
    }
    shown += QChar(static_cast<char16_t>(Cp1252ToUnicode(byte)));
  }
  return shown;
}

std::string MessageUtf8(const std::string& message) {
  return MessageQString(message).toStdString();
}

}  // namespace quillo
