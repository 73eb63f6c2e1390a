#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

// Owns one ODBC handle of the given type.
class OdbcHandle
{
  public:
    OdbcHandle() = default;
    // Replaces the handle by a new one of the type; false when none could be had.
    bool Allocate(SQLSMALLINT type, SQLHANDLE parent)
    {
        Reset();
        m_Type = type;
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &m_Handle)))
            m_Handle = SQL_NULL_HANDLE;
        return m_Handle != SQL_NULL_HANDLE;
    }
    ~OdbcHandle() { Reset(); }
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    void Reset()
    {
        if (m_Handle != SQL_NULL_HANDLE)
            SQLFreeHandle(m_Type, m_Handle);
        m_Handle = SQL_NULL_HANDLE;
    }
    SQLHANDLE Get() const { return m_Handle; }
    explicit operator bool() const { return m_Handle != SQL_NULL_HANDLE; }

    // The first diagnostic record, "state: message", or the fallback text.
    std::string Diagnostic(const char* fallback) const
    {
        SQLCHAR state[6] = {};
        SQLCHAR message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (m_Handle != SQL_NULL_HANDLE && SQL_SUCCEEDED(SQLGetDiagRec(m_Type, m_Handle, 1, state, &native,
                                                                       message, sizeof message, &length)))
            return std::string(reinterpret_cast<char*>(state)) + ": " + reinterpret_cast<char*>(message);
        return fallback;
    }

  private:
    SQLSMALLINT m_Type = SQL_HANDLE_ENV;
    SQLHANDLE m_Handle = SQL_NULL_HANDLE;
};

// Overwrites a secret before its memory is released.
inline void EffaceSecret(std::string& secret)
{
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}
