/*
 * Parses CIF text in memory with gemmi, turning any standard exception, not just syntax errors,
 * into EPdbException.
 */
#include "structure/uCifDocument.h"

#include <gemmi/cif.hpp>

#include "structure/uPDBErrors.h"

gemmi::cif::Document ReadCifDocument(std::string_view text, const std::string& fileName)
{
    try {
        return gemmi::cif::read_memory(text.data(), text.size(), fileName.c_str());
    } catch (const std::exception& e) {
        throw EPdbException(e.what());
    }
}
