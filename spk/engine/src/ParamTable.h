#pragma once
// A variant's parameters as data, as the command table does for commands: each id, the field its value
// goes to and what the value also changes. One setter serves every variant's table.

#include "dre/DreEngine.h"

#include <variant>

namespace dre
{

template <typename P> struct ParamField
{
    int id;
    // Where the value goes: an int field takes the int value, a float or double field the float one.
    std::variant<std::monostate, int P::*, float P::*, double P::*> field;
    // A second int field given the same value (an erosion size is the window's width and height).
    int P::*alsoField = nullptr;
    // What the value changes besides, once stored; its code, other than DRE_OK, is the call's.
    int (*then)(DreContext* context, const DreParamValue& value) = nullptr;
};

// The setParameter of a variant whose parameters are context->*Params, described by Table. An id the
// table does not hold changes nothing.
template <auto Params, const auto& Table>
int setParameterFromTable(DreContext* context, int id, const DreParamValue* value)
{
    if (!context || !value)
        return DRE_ERR_ARGUMENT;
    auto& params = context->*Params;
    for (const auto& entry : Table)
    {
        if (entry.id != id)
            continue;
        if (const auto* field = std::get_if<1>(&entry.field))
            params.** field = value->asInt;
        else if (const auto* field = std::get_if<2>(&entry.field))
            params.** field = value->asFloat;
        else if (const auto* field = std::get_if<3>(&entry.field))
            params.** field = value->asFloat;
        if (entry.alsoField)
            params.*entry.alsoField = value->asInt;
        return entry.then ? entry.then(context, *value) : DRE_OK;
    }
    return DRE_OK;
}

} // namespace dre
