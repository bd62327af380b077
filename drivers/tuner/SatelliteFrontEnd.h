// The satellite front end: the tuning values handed over by the property
// handlers and private requests, the LNB (supply, polarisation, 22 kHz tone,
// DiSEqC switch and burst), the oscillator arithmetic and the demodulator.
// The values change under one lock; a commit tunes from a copy of them, so
// that setters never wait for the seconds a tune can take.
#pragma once

#include <cstdint>

#include "drivers/tuner/BridgeBus.h"
#include "drivers/tuner/Mb86a16.h"
#include "drivers/tuner/TunerSeams.h"

namespace tuner {

constexpr uint8_t kEepromAddress = 0xA0;
constexpr uint32_t kGpioLnbSupply = 0x10;   // low = on
constexpr uint32_t kGpioPolarisation = 0x02; // high = horizontal (18 V)
constexpr uint32_t kMappingEntries = 180;
constexpr int32_t kUnset = -1;

// Driver-wide: set at load, by the satellite filter's create and by every
// power change; a lock clears it. While set, the polarisation is switched
// in the tuning thread itself.
void RaiseFirstLockFlag();
bool FirstLockFlag();

// DWORDs of the device's DriverData key (0 when missing).
struct DriverDataValues {
    uint32_t lnbType = 0;       // "LNBLOF": 1 C band, 2 universal, 3 custom
    uint32_t lowMhz = 0;        // "LNBLOFLowBand"
    uint32_t highMhz = 0;       // "LNBLOFHighBand"
    uint32_t switchMhz = 0;     // "LNBLOFHiLoSwitch"
    uint32_t diseqcPort = 0;    // "DiSEqC"
    uint32_t lnbPower = 0;      // "LNBPower"
    uint32_t toneMode = 0;      // "Tone"
    uint32_t tsGenSimulator = 0;
};

// The LNB values of the private requests (oscillators in MHz).
struct LnbData {
    uint8_t lnbPower = 0;
    uint8_t burstSelector = 0;  // 1 first burst, 2 second, other none
    int32_t lowMhz = 0;
    int32_t highMhz = 0;
    int32_t switchMhz = 0;
    uint8_t toneMode = 0;       // 1 off, 2 on, other by the switch frequency
    uint8_t diseqcPort = 0;     // 1 to 4, other none
};

struct TuneBlock {
    int32_t frequency;          // kHz
    int32_t modulationCode;
    int32_t fecCode;
    int32_t symbolRate;
    int32_t spectralCode;
    int32_t fixed1;
    int32_t fixed2;
    int32_t polarity;           // BDA polarisation: 1 or 3 horizontal
    int32_t fixed3;
    int32_t toneWord;
    int32_t fecMask;

    bool operator==(const TuneBlock& other) const;
};

struct T2SMappingEntry {
    int32_t key;                // terrestrial frequency, kHz
    int32_t satelliteFrequency; // kHz
    int32_t symbolRate;
    int32_t polarisation;       // 1 horizontal, 0 vertical
    int32_t lnbPower;
    int32_t burstSelector;
    int32_t lowOscillator;
    int32_t highOscillator;
    int32_t switchFrequency;
    int32_t toneMode;
    int32_t diseqcPort;
};

// A SEND_DISEQC request's record: 16 bytes, length 3 to 6.
struct DiseqcRecord {
    uint32_t length = 0;
    uint8_t message[12] = {};
};
constexpr uint32_t kDiseqcRecordSize = 16;
// False (nothing taken) unless size is 16 and the length 3 to 6.
bool ParseDiseqcRecord(const uint8_t* data, uint32_t size, DiseqcRecord* record);

// The oscillator a frequency is received with (MHz), 0 when none gives an
// intermediate frequency between 950 and 2150 MHz; *intermediate is set.
uint32_t ChooseOscillator(uint32_t f, uint32_t l, uint32_t h, uint32_t w, uint32_t* intermediate);

class CDVBSDemod {
public:
    CDVBSDemod(I2cPort& i2c, Lock& busLock, GpioPort* gpio, TunerPlatform& platform, Lock& valuesLock,
               const DriverDataValues& driverData);
    // Waits for the polarisation thread.
    ~CDVBSDemod();
    CDVBSDemod(const CDVBSDemod&) = delete;
    CDVBSDemod& operator=(const CDVBSDemod&) = delete;

    // Both tune blocks and the frequency to their start values, the
    // mapping table to its defaults.
    void InitHardware();
    // LNB power request 1 and the supply on at once.
    void LnbPowerOn();
    // LNB power request 0; the supply follows at the next tune.
    void LnbPowerOff();

    // Values of the property handlers (frequencies in kHz, BDA codes).
    void SetFrequency(uint32_t kHz);
    void SetPolarity(int32_t polarisation);
    void SetSymbolRate(uint32_t symbolRate);
    void SetModulation(int32_t modulationType);
    void SetInnerFecRate(int32_t rate);
    void SetSpectralInversion(int32_t inversion);
    void SetLnbLowOscillator(uint32_t kHz);
    void SetLnbHighOscillator(uint32_t kHz);
    void SetLnbSwitchFrequency(uint32_t kHz);
    // The request's LNB values; a -1 oscillator or switch keeps the old one.
    void SetLnbData(const LnbData& data);
    LnbData GetLnbData();
    uint32_t Frequency();

    // Keeps the record as the last one, switches the supply on and sends the
    // message (at most five bytes); false when the controller's write failed.
    bool SendDiseqcRecord(const DiseqcRecord& record);
    DiseqcRecord LastDiseqcRecord();

    // Tunes the values set (through the terrestrial mapping when
    // dvbtEmulation). True when tuned, locked or not, or when the same
    // values are still locked; false when the bus failed.
    bool CommitChanges(bool dvbtEmulation);

    // 1 when the demodulator reports lock (0 when its registers cannot be
    // read); strength (traced) and quality, low byte.
    uint32_t LockStatus();
    uint32_t SignalStrength();
    uint32_t SignalQuality();

    // Six bytes from the board EEPROM at offset 8.
    bool ReadMacAddress(uint8_t* mac);

    T2SMappingEntry MappingEntry(uint32_t index);
    // Stores an entry in its request form (twelve words, word 0 the index)
    // and takes its LNB values, rate, tone and polarisation over at once,
    // whether or not the entry is ever looked up; false for an index
    // outside the table.
    bool SetMappingEntry(const int32_t (&words)[12]);
    void ResetMapping();

    // The DriverData "TSGenSimulator" value.
    uint32_t TsGenSimulator();
    void SetTsGenSimulator(uint32_t value);

    // Board EEPROM bytes at offset, one bus read; one byte, one bus write.
    bool ReadEeprom(uint8_t offset, uint8_t* data, uint32_t count);
    bool WriteEepromByte(uint8_t offset, uint8_t value);

private:
    // The copy a tune works from.
    struct TuneValues {
        TuneBlock block;
        TuneBlock lastTuned;
        uint32_t frequency;
        uint32_t lowKhz, highKhz, switchKhz;
        uint32_t lnbType;
        uint32_t lowMhz, highMhz, switchMhz;
        uint32_t diseqcPort;
        uint32_t lnbPowerRequest;
        uint32_t toneMode;
        uint32_t burstSelector;
    };

    struct PolarisationJob {
        CDVBSDemod* frontEnd;
        bool horizontal;
    };

    static void PolariseEntry(void* context);

    void ResetTuneBlocksLocked();
    void ResetMappingLocked();
    void LookupMappingLocked();

    bool TuneTo(const TuneValues& values);
    // lnbKind (0 C band, 1 universal, 2 other) only goes to the trace.
    bool LockChannel(uint32_t f, uint32_t symbolRate, bool horizontal, bool tone, uint32_t port, uint32_t lnbKind,
                     uint32_t l, uint32_t h, uint32_t w, uint32_t lnbPowerRequest, uint32_t burstSelector);
    bool WriteToneRegisters(uint8_t r20);
    void SetLnbSupply(bool off);
    void SetPolarisation(bool horizontal);
    bool SetDiseqc(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
    bool SendDiseqcBytes(uint32_t length, const uint8_t* message);
    bool SendToneCommand(bool tone, bool power, uint32_t burstSelector);
    bool SendMessageRecord(uint8_t length, const uint8_t* bytes);

    BridgeBus m_bus;
    Mb86a16 m_demod;
    GpioPort* m_gpio;
    TunerPlatform& m_platform;
    Lock& m_valuesLock;
    PolarisationJob m_polarisationJob = {};

    // Under m_valuesLock:
    uint32_t m_frequency = 0;
    uint32_t m_lowKhz = 0xFFFFFFFF, m_highKhz = 0xFFFFFFFF, m_switchKhz = 0xFFFFFFFF;
    TuneBlock m_tuneBlock = {};
    TuneBlock m_lastTuned = {};
    uint32_t m_lnbType;
    uint32_t m_lowMhz, m_highMhz, m_switchMhz;
    uint32_t m_diseqcPort;
    uint32_t m_lnbPowerRequest;
    uint32_t m_toneMode;
    uint32_t m_burstSelector = 0;
    uint32_t m_tsGenSimulator;
    T2SMappingEntry m_mapping[kMappingEntries] = {};
    DiseqcRecord m_lastDiseqc;
};

}  // namespace tuner
