#pragma once

#include <string>

// One gzip member holding Text (best compression, no file name in the header).
std::string Gzip(const std::string& Text);

// The text a gzip file holds.
std::string Gunzip(const std::string& Path);
