#pragma once

// The exposure library's classes, for headers that only pass them along.
class CLUT10;
class CLUT10_Coul;
class CBoundaryValue;
class CBoundary;
class CAESpot;
class CPhotoAE;
class CAEParam;
class CAEOutput;
class CAEBase;
class CAE_Film;
class CAE_Numerique;
struct CAEInput;
struct CAEVar;
