#pragma once

// One row of the model table: a device matches when its vendor equals the maker and its
// description equals the model, both exactly. A row with a null model ends the table.
struct SScannerModel
{
    const char* szFabricant;
    const char* szModele;
};

// The scanners this driver drives: {"QYX", "TQ4400"}, {"QYX", "TQ4400 Pro"}, end row.
extern const SScannerModel g_ModelesTq4400[];
