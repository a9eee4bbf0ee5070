#pragma once
// Reads a text file a line at a time with a bound on a line and on the whole file, so that a file
// picked by mistake (gigabytes of anything, or one endless line) costs no more memory than a line
// and is refused as soon as it shows what it is.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

namespace brevak {

class TLineReader {
 public:
  enum class TKind {
    Line,      // `text` is the line, its line end (LF or CR LF) left out
    TooLong,   // a line longer than maxLineBytes; the next call goes on after its end
    End,       // nothing more to read
    TooLarge,  // the file is larger than maxFileBytes; nothing more is read (the first line always is)
    Failed,    // the device could not be read; errorString() says why
  };
  struct TLine {
    TKind kind;
    QByteArrayView text;    // valid until the next call
    bool complete = false;  // the line had its line end (only a file's last line may lack one)
  };

  TLineReader(QIODevice& device, qint64 maxLineBytes, qint64 maxFileBytes);
  TLine Next();

 private:
  // Reads up to a line end into `to`; false once more than the bound has been read.
  bool Read(char* to, qint64 room, qint64& length);

  QIODevice& FDevice;
  const qint64 FMaxLineBytes, FMaxFileBytes;
  qint64 FRead = 0;
  qint64 FCalls = 0;          // of Next
  bool FInLongLine = false;  // the last line given was too long: the rest of it is still to pass
  QByteArray FBuffer;
};

}  // namespace brevak
