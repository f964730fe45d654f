#pragma once

// The texts of the web page, built into the tool from outputs/web/ and the viewer library
// (node_modules/3dmol) so that the page needs nothing beside it.

#include <string_view>

std::string_view PageTemplateText();  // outputs/web/page.html
std::string_view PageScriptText();    // outputs/web/page.js
// 3Dmol.js, minified, and its license text; both empty in a build without node_modules/3dmol.
std::string_view ViewerLibraryText();
std::string_view ViewerLibraryLicenseText();
