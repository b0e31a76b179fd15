#pragma once
// The device identifier a guest account is bound to. On the desktop it is derived from the
// system's machine id (/etc/machine-id, or /var/lib/dbus/machine-id), hashed with a key of
// this game so the raw machine id never leaves the device and other programs cannot link the
// two. Without a readable machine id (containers, the web build, a phone build without its
// native side yet) it is a random id made once and kept in the player's settings as
// "DEVICE_ID". Either way the same device gives the same id on every start.

#include <string>
#include <string_view>

class U_IMEI {
public:
    // 32 lower-case hex digits. The flag is kept for callers that ask for a hashed form; the
    // result is the same either way. Errors while reading the system are ignored (the kept
    // random id answers then).
    static std::string GetDeviceUniqueIdentifier(bool bMD5);

    // The derivation from a machine id's text (surrounding blanks ignored); empty for an
    // empty or blank text.
    static std::string FromMachineId(std::string_view machineId);
};
