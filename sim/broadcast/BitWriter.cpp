/*
 * Packs bits into bytes from the top bit down.
 */
#include "sim/broadcast/BitWriter.h"

namespace sim {

void BitWriter::Put(uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) {
        if (bitsUsed_ == 0) {
            bytes_.push_back(0);
        }
        if ((value >> bit) & 1) {
            bytes_.back() |= static_cast<uint8_t>(0x80 >> bitsUsed_);
        }
        bitsUsed_ = (bitsUsed_ + 1) & 7;
    }
}

void BitWriter::AlignWithZeros() {
    // New bytes start as zero, so resetting the count is all the padding needed.
    bitsUsed_ = 0;
}

const Bytes& BitWriter::Data() {
    AlignWithZeros();
    return bytes_;
}

}  // namespace sim
