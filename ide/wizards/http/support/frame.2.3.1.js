// The frameset page's script: the two frames reach each other by name.

function toolFrame() { return window.frames["toolbar"]; }
function mainFrame() { return window.frames["main page"]; }
