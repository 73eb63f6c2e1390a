#pragma once

#include "rasterfx/Sharpness.h"

#include "toolbase/Purify.h"

// One point of a sharpness law: the settings to use at one enlargement ratio.
class CPtSharpLoi : public CPurify
{
  public:
    CPtSharpLoi() = default;
    CPtSharpLoi(double ratio, const CSharpness& sharpness) : m_dRatio(ratio), m_Sharpness(sharpness) {}
    CPtSharpLoi(const CPtSharpLoi& other) = default;
    CPtSharpLoi& operator=(const CPtSharpLoi& other)
    {
        if (this != &other)
        {
            CPurify::operator=(other);
            m_dRatio = other.m_dRatio;
            m_Sharpness = other.m_Sharpness;
        }
        return *this;
    }
    ~CPtSharpLoi() override = default;

    double m_dRatio = 0.0;
    CSharpness m_Sharpness;
};
