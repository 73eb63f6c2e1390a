#include "burntest/DiscImage.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <libisofs/libisofs.h>

namespace burntest
{
namespace
{

std::string contents(IsoFile* file)
{
    std::string bytes;
    IsoStream* stream = iso_file_get_stream(file);
    if (!stream || iso_stream_open(stream) < 0)
        return bytes;
    char buffer[65536];
    int count = 0;
    while ((count = iso_stream_read(stream, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(count));
    iso_stream_close(stream);
    return bytes;
}

void walk(IsoDir* dir, const std::string& path, DiscImage& image)
{
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(dir, &iter) < 0)
        return;
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1)
    {
        const std::string child = path + "/" + iso_node_get_name(node);
        if (iso_node_get_type(node) == LIBISO_DIR)
        {
            image.folders.insert(child);
            walk(reinterpret_cast<IsoDir*>(node), child, image);
        }
        else if (iso_node_get_type(node) == LIBISO_FILE)
            image.files[child] = contents(reinterpret_cast<IsoFile*>(node));
    }
    iso_dir_iter_free(iter);
}

} // namespace

DiscImage read_disc_image(const std::string& path)
{
    DiscImage result;
    IsoImage* image = nullptr;
    IsoDataSource* source = nullptr;
    IsoReadOpts* options = nullptr;
    IsoReadImageFeatures* features = nullptr;
    if (iso_image_new("", &image) < 0)
        return result;
    if (iso_data_source_new_from_file(path.c_str(), &source) >= 0 && iso_read_opts_new(&options, 0) >= 0)
    {
        iso_read_opts_set_no_rockridge(options, 1);
        iso_read_opts_set_preferjoliet(options, 1);
        if (iso_image_import(image, source, options, &features) >= 0)
        {
            result.read = true;
            result.joliet = iso_read_image_features_has_joliet(features) != 0;
            const char* volume = iso_image_get_volume_id(image);
            result.volumeId = volume ? volume : "";
            walk(iso_image_get_root(image), "", result);
            iso_read_image_features_destroy(features);
        }
    }
    if (options)
        iso_read_opts_free(options);
    if (source)
        iso_data_source_unref(source);
    iso_image_unref(image);
    return result;
}

std::set<std::string> xorriso_paths(const std::string& path)
{
    std::set<std::string> paths;
    const std::string command = "xorriso -abort_on FAILURE -indev '" + path + "' -find / 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return paths;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe.get()))
    {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
            paths.insert(text.substr(1, text.size() - 2));
    }
    return paths;
}

std::string pseudo_drive_setting(const std::string& image, const std::string& options)
{
    return "scan=off;stdio:" + image + options;
}

void Completion::call(int error, void* user)
{
    auto* self = static_cast<Completion*>(user);
    std::lock_guard lock(self->m_mutex);
    self->m_code = error;
    ++self->m_calls;
    self->m_done.notify_all();
}

bool Completion::wait()
{
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::minutes(5), [this] { return m_calls > 0; });
}

int Completion::code() const
{
    std::lock_guard lock(m_mutex);
    return m_code;
}

int Completion::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

} // namespace burntest
