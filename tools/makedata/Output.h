// Where the data generator puts what it makes: one file an archive item in
// the output folder (named by the item, with an extension that mkarchive
// drops), music modules in its "modules" subfolder (their item names keep the
// ".mod" the data script's sound loader looks for), and a builder for the
// data scripts.
#pragma once

#include "tools/makedata/Music.h"
#include "tools/makedata/Raster.h"
#include "tools/makedata/Sound.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <cerrno>
#include <sys/stat.h>

namespace makedata {

class Output {
public:
    explicit Output(std::string folder) : m_folder(std::move(folder))
    {
        makeFolder(m_folder);
        makeFolder(m_folder + "/modules");
    }

    void image(const std::string& item, const Raster& picture) { picture.writePng(m_folder + "/" + item + ".png"); }
    void sound(const std::string& item, const Sound& sound) { sound.writeWav(m_folder + "/" + item + ".wav"); }
    // A ".txt" file: mkarchive stores it as a text item with its zero.
    void text(const std::string& item, const std::string& body) { writeFile(m_folder + "/" + item + ".txt", body); }
    // A data script: raw bytes, so no zero follows the text.
    void script(const std::string& item, const std::string& body) { writeFile(m_folder + "/" + item + ".dat", body); }
    // item ends in ".mod".
    void module(const std::string& item, const Song& song) { ModuleWriter::write(song, m_folder + "/modules/" + item); }

private:
    static void makeFolder(const std::string& path)
    {
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot make folder " + path);
    }
    static void writeFile(const std::string& path, const std::string& body)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << body;
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }

    std::string m_folder;
};

// A data script: a "<data>" section, a "<sounds>" section and the sprite
// lines, each line a quoted name, the class (with ":" and a sub-script for a
// container), quoted image keys and numbers.
class Script {
public:
    explicit Script(std::string title) : m_title(std::move(title)) { }

    void comment(const std::string& text) { m_sprites << "; " << text << "\n"; }

    void sprite(const std::string& name, const std::string& spec, const std::vector<std::string>& images,
        const std::vector<long long>& numbers)
    {
        m_sprites << quote(name) << " " << spec;
        for (const std::string& image : images)
            m_sprites << " " << quote(image);
        for (long long number : numbers)
            m_sprites << " " << number;
        m_sprites << "\n";
    }

    void data(const std::vector<int>& numbers, const std::string& note)
    {
        m_data << "; " << note << "\n";
        for (size_t i = 0; i < numbers.size(); ++i)
            m_data << numbers[i] << ((i + 1) % 14 == 0 || i + 1 == numbers.size() ? "\n" : " ");
    }

    void sound(const std::string& name, const std::string& note)
    {
        m_sounds << name << " ; " << m_soundCount++ << " " << note << "\n";
    }

    std::string text() const
    {
        std::ostringstream out;
        out << "; " << m_title << "\n";
        if (!m_data.str().empty())
            out << "<data>\n" << m_data.str();
        if (m_soundCount)
            out << "<sounds>\n" << m_sounds.str();
        out << "<sprites>\n" << m_sprites.str() << "<end>\n";
        return out.str();
    }

    // An ARGB word as the signed 32-bit number the script carries.
    static long long word(uint32_t value) { return static_cast<int32_t>(value); }

private:
    static std::string quote(const std::string& text) { return "\"" + text + "\""; }

    std::string m_title;
    std::ostringstream m_data;
    std::ostringstream m_sounds;
    std::ostringstream m_sprites;
    int m_soundCount { 0 };
};

} // namespace makedata
