// The run record's reader under libFuzzer: any bytes at all, read as a
// record from the header to the end, must end in a frame, the end, a cut-off
// or a refusal, never in a crash, a leak or undefined behaviour.

#include "app/RecordReader.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    RecordReader reader(buffer);
    if (!reader.readHeader())
        return 0;
    Input input;
    while (reader.next(input) == RecordReader::Frame) {
    }
    return 0;
}
