#pragma once

// Shorthands for the command frame inside CScannerTq4400BasNiveau's members: the unit's file and
// line go with each command's trace and failure log. ORIGINE is the unit's origin word.
#define CTL(poll, numero, p1, p2, len, data, ...)                                                            \
    Commande(eSens::Control, poll, ORIGINE, __FILE__, __LINE__, numero, p1, p2, len,                         \
             const_cast<void*>(static_cast<const void*>(data)), __VA_ARGS__)
#define STA(poll, numero, p1, p2, len, data, ...)                                                            \
    Commande(eSens::Status, poll, ORIGINE, __FILE__, __LINE__, numero, p1, p2, len, data, __VA_ARGS__)
