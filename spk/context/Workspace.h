#pragma once
// Working memory kept by a loaded library from one photo to the next: a scan's photos reuse the
// pages the first one took instead of asking the kernel for fresh ones each time (a photo's masks
// and copies are tens of megabytes). A buffer grows when a larger photo comes and never shrinks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace spk
{

// Bytes whose content is whatever the last user left: each photo writes what it reads.
class ReusedBytes
{
  public:
    uint8_t* take(size_t bytes)
    {
        if (bytes > m_size)
        {
            // The old block goes first, so that the two never add up; a failed allocation leaves none.
            m_data.reset();
            m_size = 0;
            m_data.reset(new uint8_t[bytes]);
            m_size = bytes;
        }
        return m_data.get();
    }
    size_t size() const { return m_size; }

  private:
    std::unique_ptr<uint8_t[]> m_data;
    size_t m_size = 0;
};

// The workspaces of the photos treated at once: each photo borrows one for its whole treatment, so
// two photos never share one, and gives it back for the next photo.
template <typename Workspace> class WorkspacePool
{
  public:
    class Loan
    {
      public:
        Loan(WorkspacePool& pool, std::unique_ptr<Workspace> workspace)
            : m_pool(pool), m_workspace(std::move(workspace))
        {
        }
        ~Loan() { m_pool.giveBack(std::move(m_workspace)); }
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;

        Workspace& operator*() const { return *m_workspace; }
        Workspace* operator->() const { return m_workspace.get(); }

      private:
        WorkspacePool& m_pool;
        std::unique_ptr<Workspace> m_workspace;
    };

    Loan lend()
    {
        std::unique_ptr<Workspace> workspace;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_free.empty())
            {
                workspace = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        if (!workspace)
            workspace = std::make_unique<Workspace>();
        return Loan(*this, std::move(workspace));
    }

    // Workspaces waiting for a photo.
    size_t idle() const
    {
        const std::lock_guard lock(m_mutex);
        return m_free.size();
    }

  private:
    void giveBack(std::unique_ptr<Workspace> workspace)
    {
        if (!workspace)
            return;
        const std::lock_guard lock(m_mutex);
        try
        {
            m_free.push_back(std::move(workspace));
        }
        catch (const std::bad_alloc&)
        {
            // Dropped: the next photo makes a new one.
        }
    }

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Workspace>> m_free;
};

} // namespace spk
