// A sound card for the mixer module's tests: mixer devices with destination
// lines, their source lines, controls with channel values and list items,
// answered the way winmm answers the queries the module makes. Handles are
// counted so that tests see every opened mixer closed again.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "device/MixerApi.h"

// Plays the mixer part of winmm from plain data that a test fills in. The test describes devices,
// lines and controls, then calls Number, which gives out ids and sizes the values; queries depend
// on both. The module opens a device and passes the handle back with its queries, which find the
// device from the handle, the line from a line id and the control from its id, and copy data out
// or store new values. Tests afterwards read values, write counts and open handles directly.
// Nothing here takes a lock, so one thread at a time has to use it.
struct FakeMixerControl {
    DWORD type = MIXERCONTROL_CONTROLTYPE_VOLUME;
    bool uniform = false;
    // A control with items here is treated as a list throughout: it is sized, read and written by
    // item, and its line's channel count plays no part.
    std::vector<std::string> items;  // list controls
    // A test may preset these before Number, which keeps them and fills up with zeroes: {5} on a
    // two-channel line becomes {5, 0}. Values beyond the size are dropped.
    std::vector<DWORD> values;       // per channel, or per item of a list
    DWORD id = 0;                    // given by FakeMixerApi::Number
    // Counts the sets that were accepted. A refused one leaves it alone, so a test can tell that
    // nothing was written even when the value is unchanged.
    int writes = 0;
};

struct FakeMixerLine {
    std::string name;
    DWORD componentType = 0;
    DWORD channels = 2;
    std::vector<FakeMixerControl> controls;
    // Position in this list is the source index that queries use and that goes into the line id,
    // so reordering the entries changes both.
    std::vector<FakeMixerLine> sources;  // destinations only
};

struct FakeMixerDevice {
    std::string name;
    std::vector<FakeMixerLine> destinations;
};

class FakeMixerApi : public CMixerApi {
public:
    // Handles carry an index into this list, so it must not shrink or be reordered while a mixer
    // is open. Pointers from Control also stop being valid when the vectors they point into are
    // resized.
    std::vector<FakeMixerDevice> devices;
    // Set apart from the mixer devices: a test can have mixers with no output device, or the other
    // way round.
    UINT outputDevices = 1;
    // Keeps the last window that was not null. Opening a mixer without a window afterwards does
    // not clear it.
    HWND lastNotifyWindow = nullptr;

    // Gives every control an id and values of the right size; call after
    // the devices are described.
    void Number() {
        // Ids run on across devices and start at 1, so an id of 0 finds nothing once the controls
        // are numbered. A destination's own controls come first, then those of its sources.
        DWORD next = 1;
        for (FakeMixerDevice& device : devices) {
            for (FakeMixerLine& destination : device.destinations) {
                NumberLine(destination, next);
                for (FakeMixerLine& source : destination.sources)
                    NumberLine(source, next);
            }
        }
    }
    size_t OpenHandles() const { return m_open.size(); }
    // Looks through one device only, so an id that belongs to another device gives null. The
    // device index itself is not checked and must be within the list.
    FakeMixerControl* Control(UINT device, DWORD id) {
        for (FakeMixerLine& destination : devices[device].destinations) {
            for (FakeMixerControl& control : destination.controls)
                if (control.id == id)
                    return &control;
            for (FakeMixerLine& source : destination.sources)
                for (FakeMixerControl& control : source.controls)
                    if (control.id == id)
                        return &control;
        }
        return nullptr;
    }

    UINT GetDeviceCount() override { return static_cast<UINT>(devices.size()); }
    MMRESULT GetDevCaps(UINT id, MIXERCAPSA* caps) override {
        if (id >= devices.size())
            return MMSYSERR_BADDEVICEID;
        *caps = {};
        // The structure was just cleared and the copy stops one byte short, so a long name is cut
        // and still ends in a zero.
        std::strncpy(caps->szPname, devices[id].name.c_str(), sizeof(caps->szPname) - 1);
        caps->cDestinations = static_cast<DWORD>(devices[id].destinations.size());
        return MMSYSERR_NOERROR;
    }
    MMRESULT Open(UINT id, HWND window, HMIXER* mixer) override {
        if (id >= devices.size())
            return MMSYSERR_BADDEVICEID;
        // The serial makes two openings of the same device two different handles, so each must be
        // closed. The low eight bits hold the device: a third opening, of device 2, gives 0x302.
        // This limits the list to 256 devices.
        ++m_serial;
        *mixer = reinterpret_cast<HMIXER>(static_cast<uintptr_t>(m_serial << 8 | id));
        m_open.insert(*mixer);
        if (window)
            lastNotifyWindow = window;
        return MMSYSERR_NOERROR;
    }
    // erase reports how many entries it removed, so closing a mixer twice, or one that was not
    // opened, is an error.
    MMRESULT Close(HMIXER mixer) override { return m_open.erase(mixer) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE; }

    MMRESULT GetLineInfo(HMIXER mixer, MIXERLINEA* line, DWORD flags) override {
        FakeMixerDevice* device = DeviceOf(mixer);
        // The caller has to fill in cbStruct before asking, as with winmm. A wrong size and a
        // closed handle give the same error here.
        if (!device || line->cbStruct != sizeof(MIXERLINEA))
            return MMSYSERR_INVALHANDLE;
        switch (flags & MIXER_GETLINEINFOF_QUERYMASK) {
        case MIXER_GETLINEINFOF_DESTINATION:
            if (line->dwDestination >= device->destinations.size())
                return MIXERR_INVALLINE;
            Fill(device->destinations[line->dwDestination], line->dwDestination, kNoSource, line);
            return MMSYSERR_NOERROR;
        case MIXER_GETLINEINFOF_SOURCE: {
            if (line->dwDestination >= device->destinations.size())
                return MIXERR_INVALLINE;
            FakeMixerLine& destination = device->destinations[line->dwDestination];
            if (line->dwSource >= destination.sources.size())
                return MIXERR_INVALLINE;
            Fill(destination.sources[line->dwSource], line->dwDestination, line->dwSource, line);
            return MMSYSERR_NOERROR;
        }
        case MIXER_GETLINEINFOF_COMPONENTTYPE:
            // Destinations are searched before any source, and the first match wins. If two lines
            // share a component type, the later one can be reached only by its index.
            for (DWORD d = 0; d < device->destinations.size(); ++d) {
                if (device->destinations[d].componentType == line->dwComponentType) {
                    Fill(device->destinations[d], d, kNoSource, line);
                    return MMSYSERR_NOERROR;
                }
            }
            for (DWORD d = 0; d < device->destinations.size(); ++d) {
                for (DWORD s = 0; s < device->destinations[d].sources.size(); ++s) {
                    if (device->destinations[d].sources[s].componentType == line->dwComponentType) {
                        Fill(device->destinations[d].sources[s], d, s, line);
                        return MMSYSERR_NOERROR;
                    }
                }
            }
            return MIXERR_INVALLINE;
        default:
            return MMSYSERR_NOTSUPPORTED;
        }
    }

    MMRESULT GetLineControls(HMIXER mixer, MIXERLINECONTROLSA* query, DWORD flags) override {
        FakeMixerLine* line = LineOf(mixer, query->dwLineID);
        if (!line || query->cbmxctrl != sizeof(MIXERCONTROLA) || !query->pamxctrl)
            return MIXERR_INVALLINE;
        switch (flags & MIXER_GETLINECONTROLSF_QUERYMASK) {
        case MIXER_GETLINECONTROLSF_ALL:
            // The count must match exactly, so a caller first asks GetLineInfo for cControls and
            // then brings an array of that many entries.
            if (query->cControls != line->controls.size())
                return MMSYSERR_INVALPARAM;
            for (size_t i = 0; i < line->controls.size(); ++i)
                Fill(line->controls[i], &query->pamxctrl[i]);
            return MMSYSERR_NOERROR;
        // Fills a single entry with the first control of that type. Further ones of the same type
        // on the line are not reported.
        case MIXER_GETLINECONTROLSF_ONEBYTYPE:
            for (const FakeMixerControl& control : line->controls) {
                if (control.type == query->dwControlType) {
                    Fill(control, query->pamxctrl);
                    return MMSYSERR_NOERROR;
                }
            }
            return MIXERR_INVALCONTROL;
        default:
            return MMSYSERR_NOTSUPPORTED;
        }
    }

    MMRESULT GetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags) override {
        FakeMixerControl* control = ControlOf(mixer, details);
        if (!control)
            return MIXERR_INVALCONTROL;
        // List texts are a query of their own, with one text structure per item. Other query flags
        // fall through to the values below.
        if ((flags & MIXER_GETCONTROLDETAILSF_QUERYMASK) == MIXER_GETCONTROLDETAILSF_LISTTEXT) {
            if (details->cbDetails != sizeof(MIXERCONTROLDETAILS_LISTTEXTA) ||
                details->cMultipleItems != control->items.size())
                return MMSYSERR_INVALPARAM;
            auto* texts = static_cast<MIXERCONTROLDETAILS_LISTTEXTA*>(details->paDetails);
            for (size_t i = 0; i < control->items.size(); ++i) {
                texts[i] = {};
                std::strncpy(texts[i].szName, control->items[i].c_str(), sizeof(texts[i].szName) - 1);
            }
            return MMSYSERR_NOERROR;
        }
        // A count of 1 on a stereo control reads the first channel alone.
        const size_t count = ValueCount(*control, *details);
        if (count == 0)
            return MMSYSERR_INVALPARAM;
        auto* values = static_cast<DWORD*>(details->paDetails);
        for (size_t i = 0; i < count; ++i)
            values[i] = control->values[i < control->values.size() ? i : 0];
        return MMSYSERR_NOERROR;
    }

    MMRESULT SetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD) override {
        FakeMixerControl* control = ControlOf(mixer, details);
        if (!control)
            return MIXERR_INVALCONTROL;
        const size_t count = ValueCount(*control, *details);
        if (count == 0)
            return MMSYSERR_INVALPARAM;
        const auto* values = static_cast<const DWORD*>(details->paDetails);
        // One value given for several channels is stored in each of them: {10, 20} set with a
        // single 7 becomes {7, 7}. Otherwise the values are taken one by one, and ValueCount has
        // made sure there are enough.
        for (size_t i = 0; i < control->values.size(); ++i)
            control->values[i] = values[count == 1 ? 0 : i];
        ++control->writes;
        return MMSYSERR_NOERROR;
    }

    UINT GetOutputDeviceCount() override { return outputDevices; }

private:
    // Stands in the source half of a line id to mean the destination line itself, so a real source
    // index has to stay below it.
    static constexpr DWORD kNoSource = 0xFFFF;

    static void NumberLine(FakeMixerLine& line, DWORD& next) {
        for (FakeMixerControl& control : line.controls) {
            control.id = next++;
            // A list gets one value per item, a uniform control one in total, and another control
            // one per channel of its line.
            const size_t size = control.items.empty() ? (control.uniform ? 1 : line.channels) : control.items.size();
            control.values.resize(size);
        }
    }
    static void Fill(const FakeMixerLine& source, DWORD destination, DWORD sourceIndex, MIXERLINEA* line) {
        // The size is saved because clearing the structure wipes it. The two indexes often come
        // from this same structure, and survive because they are passed by value.
        const DWORD size = line->cbStruct;
        *line = {};
        line->cbStruct = size;
        line->dwDestination = destination;
        line->dwSource = sourceIndex == kNoSource ? 0 : sourceIndex;
        // Destination in the upper half, source in the lower: source 2 of destination 1 is
        // 0x10002, and destination 1 itself is 0x1FFFF. LineOf takes the id apart the same way, so
        // the two must change together.
        line->dwLineID = destination << 16 | sourceIndex;
        line->cChannels = source.channels;
        line->cConnections = static_cast<DWORD>(source.sources.size());
        line->cControls = static_cast<DWORD>(source.controls.size());
        line->dwComponentType = source.componentType;
        std::strncpy(line->szName, source.name.c_str(), sizeof(line->szName) - 1);
    }
    static void Fill(const FakeMixerControl& source, MIXERCONTROLA* control) {
        *control = {};
        control->cbStruct = sizeof(*control);
        control->dwControlID = source.id;
        control->dwControlType = source.type;
        // These flags tell the module how to size its next query: uniform means one value for the
        // whole line, multiple means one per item.
        control->fdwControl = (source.uniform ? MIXERCONTROL_CONTROLF_UNIFORM : 0) |
                              (source.items.empty() ? 0 : MIXERCONTROL_CONTROLF_MULTIPLE);
        control->cMultipleItems = static_cast<DWORD>(source.items.size());
    }
    // Values a query moves: the items of a list, else its channels, which
    // must be 1 or the control's own count.
    static size_t ValueCount(const FakeMixerControl& control, const MIXERCONTROLDETAILS& details) {
        // Values are moved as DWORDs, so another element size is refused. A result of 0 means
        // refusal to both callers.
        if (details.cbDetails != sizeof(DWORD))
            return 0;
        // A list needs its exact item count and a single channel. A list of three items asked for
        // with two gives 0.
        if (!control.items.empty())
            return details.cMultipleItems == control.items.size() && details.cChannels == 1 ? control.items.size() : 0;
        return details.cChannels == 1 || details.cChannels == control.values.size() ? details.cChannels : 0;
    }
    FakeMixerDevice* DeviceOf(HMIXER mixer) {
        // Checked before the index is taken from the handle, so a closed or made-up handle is
        // refused rather than used.
        if (!m_open.count(mixer))
            return nullptr;
        return &devices[reinterpret_cast<uintptr_t>(mixer) & 0xFF];
    }
    FakeMixerLine* LineOf(HMIXER mixer, DWORD lineId) {
        FakeMixerDevice* device = DeviceOf(mixer);
        const DWORD destination = lineId >> 16;
        const DWORD source = lineId & 0xFFFF;
        if (!device || destination >= device->destinations.size())
            return nullptr;
        FakeMixerLine& line = device->destinations[destination];
        if (source == kNoSource)
            return &line;
        return source < line.sources.size() ? &line.sources[source] : nullptr;
    }
    FakeMixerControl* ControlOf(HMIXER mixer, const MIXERCONTROLDETAILS* details) {
        if (!DeviceOf(mixer) || details->cbStruct != sizeof(MIXERCONTROLDETAILS))
            return nullptr;
        // The search stays within the device the handle was opened on, so a control id from
        // another mixer is not found.
        return Control(static_cast<UINT>(reinterpret_cast<uintptr_t>(mixer) & 0xFF), details->dwControlID);
    }

    std::set<HMIXER> m_open;
    // Goes up with each successful opening and is not reset, so a handle kept after closing does
    // not match a later one.
    uintptr_t m_serial = 0;
};
