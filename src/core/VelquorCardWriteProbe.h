#pragma once

#include <QString>

// Whether a card takes writes now, asked before anything of an installation is written: a card
// whose lock switch is on, or that the kernel made read-only after an error, refuses every write,
// and a vehicle begun on it would end half written. The probe makes an empty file and removes it
// at once.
class VelquorCardWriteProbe
{
public:
    // Probes the nearest existing folder at or above `folder`, no higher than `root` (both absolute);
    // 0 when it took the probe file, the error of the write otherwise.
    static int probe(const QString &folder, const QString &root);
    // Whether the error says the card may not be written at all (read-only, or permission denied).
    static bool isWriteProtection(int error);
    // The name of the probe file, kept from every package.
    static const QString &probeName();
};
