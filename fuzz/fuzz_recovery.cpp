// The recovery file reader: any bytes, taken as they are and with the checksum made right (so
// that the layout behind it is reached), give a record only when the layout is whole; a record
// read writes and reads back as the same record; and a record written cut short or with any byte
// changed is never read.

#include "Check.h"

#include "recovery/Record.h"

#include <QCryptographicHash>

namespace {

// The bytes with a correct checksum line after them.
QByteArray withChecksum(const QByteArray& body)
{
    return body + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

void holds(const QByteArray& bytes)
{
    recovery::ReadOutcome outcome;
    const auto record = recovery::decodeRecord(bytes, outcome);
    FUZZ_CHECK(record.has_value() == (outcome == recovery::ReadOutcome::Read));
    if (!record)
        return;
    const QByteArray written = recovery::encodeRecord(*record);
    recovery::ReadOutcome again;
    const auto back = recovery::decodeRecord(written, again);
    FUZZ_CHECK(back && *back == *record);
    FUZZ_CHECK(!recovery::decodeRecord(written.first(written.size() - 1), again));
    QByteArray changed = written;
    const qsizetype at = bytes.size() % written.size(); // somewhere the input chooses
    changed[at] = char(changed[at] ^ 0x20);
    FUZZ_CHECK(!recovery::decodeRecord(changed, again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    holds(bytes);
    holds(withChecksum(bytes));
    return 0;
}
