#pragma once

#include <cstdint>
#include <string>

// What a measurement model reports to its page; every report does nothing by
// default, so a page takes only what it shows.
class CDibMesureInterface
{
  public:
    virtual ~CDibMesureInterface() = default;

    // The model's image or marks changed.
    virtual void Refresh() {}
    // Declared by the tools' interface; no page gives it a meaning.
    virtual void Reserve(std::int32_t, std::int32_t) {}
    virtual void SetInstructions(const std::string&) {}
    virtual void SetR(const std::string&) {}
    virtual void SetG(const std::string&) {}
    virtual void SetB(const std::string&) {}
    virtual void SetX(const std::string&) {}
    virtual void SetY(const std::string&) {}
    virtual void SetDX(const std::string&) {}
    virtual void SetDY(const std::string&) {}
    virtual void SetWidth(const std::string&) {}
    virtual void SetHeight(const std::string&) {}
    virtual void SetBytesPerPixel(const std::string&) {}
};
