#pragma once

class CRegistrePagesMesure;

// Registers the measurement pages and the tabs' captions (each measure's
// title) where measurement sheets build their pages.
void EnregistrePagesMesure(CRegistrePagesMesure& registre);
