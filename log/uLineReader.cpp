#include "log/uLineReader.h"

namespace brevak {

TLineReader::TLineReader(QIODevice& device, qint64 maxLineBytes, qint64 maxFileBytes)
    : FDevice(device), FMaxLineBytes(maxLineBytes), FMaxFileBytes(maxFileBytes), FBuffer(maxLineBytes + 3, '\0') {}

bool TLineReader::Read(char* to, qint64 room, qint64& length) {
  length = FDevice.readLine(to, room);
  if (length > 0) FRead += length;
  return FRead <= FMaxFileBytes;
}

TLineReader::TLine TLineReader::Next() {
  // The first line says what the file is, so it is always read. Then a file that says its size is
  // refused before more is read; one that doesn't (a pipe) once it has given more than the bound.
  if (FCalls++ == 1 && !FDevice.isSequential() && FDevice.size() > FMaxFileBytes) return {TKind::TooLarge, {}};
  qint64 length = 0;
  // The rest of a line too long is passed over only now: a caller that stops at a first line too
  // long for what it reads never waits for the rest of it.
  for (char rest[4096]; FInLongLine;) {
    if (!Read(rest, sizeof rest, length)) return {TKind::TooLarge, {}};
    FInLongLine = length > 0 && rest[length - 1] != '\n';
  }
  // readLine stores at most size - 1 bytes: room for the longest line and its CR LF.
  if (!Read(FBuffer.data(), FBuffer.size(), length)) return {TKind::TooLarge, {}};
  if (length < 0) return {FDevice.atEnd() ? TKind::End : TKind::Failed, {}};
  if (length == 0) return {TKind::End, {}};
  QByteArrayView text(FBuffer.constData(), length);
  const bool complete = text.endsWith('\n');
  if (complete) text.chop(1);
  if (text.endsWith('\r')) text.chop(1);
  if (text.size() > FMaxLineBytes) {
    FInLongLine = !complete;
    return {TKind::TooLong, {}, true};
  }
  return {TKind::Line, text, complete};
}

}  // namespace brevak
