// The tool page's script: the tree of the chosen panels, each entry's eye
// showing or hiding the panel's window in the main page and its name
// bringing the window to the front.

function mainDocument() {
  if (parent && parent.frames && parent.frames["main page"]) return parent.frames["main page"].document;
  return document;
}

function windowOf(n) { return mainDocument().getElementById("Window_" + n); }

// The eye of entry n by the visibility the server gave.
function loadImgElem(n, visibility) {
  var eye = document.getElementById("ToolEyeImg" + n);
  if (eye) eye.src = visibility == "hidden" ? "eye-off.gif" : "eye-on.gif";
}

// A press on an eye: the window hidden or shown.
function windowSH(n, eye) {
  var w = windowOf(n);
  if (!w) return;
  var hidden = w.style.visibility == "hidden";
  w.style.visibility = hidden ? "inherit" : "hidden";
  eye.src = hidden ? "eye-on.gif" : "eye-off.gif";
}

var topLevel = 100;

// A press on a name: the window in front of the others.
function windowUp(n) {
  var w = windowOf(n);
  if (!w) return;
  w.style.visibility = "inherit";
  w.style.zIndex = ++topLevel;
}

// Lays the entries out one under another; horizontal: the tool panel lies
// above or below the main page (1) or beside it (0).
function arrangeTree(horizontal) {
  var boxes = document.getElementsByTagName("DIV");
  var row = 0;
  for (var i = 0; i < boxes.length; ++i) {
    if (boxes[i].className == "clToolChilds") boxes[i].style.display = "block";
    if (boxes[i].className == "clToolBox") boxes[i].style.top = (17 * row++) + "px";
  }
  document.body.setAttribute("data-horizontal", String(horizontal));
}
