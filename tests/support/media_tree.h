// A USB disk for kt40-mixer --media-dir, made by the test at run time in a
// fresh temporary folder (removed again): nested folders, Chinese names,
// spaces, a character outside the BMP, names longer than the wire carries,
// upper-case extensions, an empty folder, a folder that holds only
// non-audio files, a folder whose only item is a folder, a deep chain, and
// as many albums (by artist, by genre) as the wanted file count needs.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One audio file as the walk should meet it.
struct media_tree_file {
    std::string folder;   // the folder's name as the surface sees it ("ROOT" for the root)
    std::string name;     // the file's name as the surface sees it (cut like the wire)
    std::string path;     // relative to the disk's root
};

class media_tree {
public:
    // At least `files` audio files (the fixed part holds about 70).
    explicit media_tree(size_t files);
    // A dozen files in a handful of folders (Chinese names, spaces, an empty
    // folder, one whose only item is a folder) for slow links.
    struct small_tag {};
    explicit media_tree(small_tag);
    ~media_tree();
    media_tree(const media_tree&) = delete;
    media_tree& operator=(const media_tree&) = delete;

    const std::string& root() const { return root_; }
    // Every audio file in the order of the walk: a folder's files by name,
    // then its sub-folders by name, each completely. Read from the disk.
    std::vector<media_tree_file> walk() const;
    // Folders in the tree (the root included).
    size_t folder_count() const;

private:
    void make_root();
    std::string root_;
};
