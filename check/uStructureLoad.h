#pragma once

// Loading the run's structure file, with the treatment of the fields the check never uses.

#include <string>

class TMessages;
class TProtein;

// Loads protein's file. With lenient a malformed serial number, occupancy, temperature factor or
// charge reads as 0 and one warning to messages says so for the file. Without it such a
// field ends the run as every malformed field does, its message followed by a hint to the key.
void LoadStructure(TProtein& protein, bool lenient, TMessages& messages);

// A structure file that is not there loads as an empty structure, for its users to name:
// "structure file 'NAME' not found", or "" when the file is there.
std::string MissingStructureText(const TProtein& protein);

// The hint that follows the message of a malformed field the check never uses ("" for any other
// failure), and the one warning of a lenient load that met such fields ("" when none).
std::string UnusedFieldHint(const TProtein& protein);
std::string UnusedFieldWarning(const TProtein& protein);
