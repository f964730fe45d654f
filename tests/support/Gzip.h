#pragma once

#include <string>

// One gzip member holding text (best compression, no file name in the header).
std::string Gzip(const std::string& text);

// The text a gzip file holds.
std::string Gunzip(const std::string& path);

// The text gzip data in memory holds (every member).
std::string GunzipBytes(const std::string& bytes);
