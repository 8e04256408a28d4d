/*
 * Drives another program's window over an Xlib connection that the constructor opens and the
 * destructor closes. FindWindow turns a process id into a window, which Capture, Focus and Close
 * then take. Key presses name no window: they go to whichever one holds the keyboard, so Focus
 * comes before them. The methods use the connection unchecked, so ok() must be true first.
 * FindWindow and Capture share one error flag, cleared before their requests and read after an
 * XSync.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{

// A window may vanish between finding it and reading it: such a request's
// error is noted instead of ending the test program.
bool g_x_failed = false;

// Xlib's default handler would exit the program. Xlib calls this one while it reads replies and
// ignores the returned value.
int NoteError(Display *, XErrorEvent *)
{
	g_x_failed = true;
	return 0;
}

pid_t WindowPid(Display *display, Window window, Atom pid_atom)
{
	Atom type = None;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char *data = nullptr;
	pid_t pid = 0;
	// Xlib hands back 32-bit items as an array of long, eight bytes each on 64-bit Linux, hence
	// the cast to unsigned long. A window without the property leaves pid at 0.
	if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
			&data) == Success &&
		data && format == 32 && count == 1)
		pid = static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data));
	// Freed apart from the test above: Xlib allocates the buffer even for a property of length
	// zero.
	if (data)
		XFree(data);
	return pid;
}

bool Viewable(Display *display, Window window)
{
	XWindowAttributes attributes;
	return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Searches the tree under a window, a window manager's frames included.
Window FindOwned(Display *display, Window parent, pid_t pid, Atom pid_atom, int depth)
{
	Window root = 0, up = 0, *children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(display, parent, &root, &up, &children, &count))
		return 0;
	Window found = 0;
	// The whole level is checked before any child is entered, so a match nearer the root wins.
	// With depth 2 from the root window, three levels are looked at.
	for (unsigned int i = 0; i < count && !found; i++)
		if (WindowPid(display, children[i], pid_atom) == pid && Viewable(display, children[i]))
			found = children[i];
	for (unsigned int i = 0; i < count && !found && depth > 0; i++)
		found = FindOwned(display, children[i], pid, pid_atom, depth - 1);
	if (children)
		XFree(children);
	return found;
}

// The 8-bit value of a channel of a pixel under the visual's mask.
uint8_t Channel(unsigned long pixel, unsigned long mask)
{
	// Without this the loop below would never find a set bit.
	if (!mask)
		return 0;
	int shift = 0;
	while (!((mask >> shift) & 1))
		shift++;
	// The largest value the mask can hold becomes 255. For mask 0xF800 the shift is 11 and top is
	// 31, so a channel of 31 gives 255 and 16 gives 131.
	const unsigned long top = mask >> shift;
	return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

} // namespace

XSession::XSession()
{
	// The X server resets when its last client leaves (a test's program and session just closed): it takes new
	// clients again a moment later.
	display_ = XOpenDisplay(nullptr);
	// Fifty tries 100 ms apart, about five seconds. With DISPLAY unset there is nothing to wait
	// for, and the first failure stands.
	for (int attempt = 0; !display_ && attempt < 50 && std::getenv("DISPLAY"); attempt++)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		display_ = XOpenDisplay(nullptr);
	}
	if (!display_)
		return;
	XSetErrorHandler(NoteError);
	int event = 0, error = 0, major = 0, minor = 0;
	xtest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
}

XSession::~XSession()
{
	if (display_)
		XCloseDisplay(display_);
}

unsigned long XSession::FindWindow(pid_t pid)
{
	// True asks for the atom only if it already exists; None then means that no window can carry
	// the property.
	const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", True);
	if (pid_atom == None)
		return 0;
	g_x_failed = false;
	const Window window = FindOwned(display_, DefaultRootWindow(display_), pid, pid_atom, 2);
	XSync(display_, False);
	// One error anywhere in the search drops the result, even a window already found; the caller
	// may simply ask again.
	return g_x_failed ? 0 : window;
}

RgbFrame XSession::Capture(unsigned long window)
{
	RgbFrame frame;
	g_x_failed = false;
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(display_, window, &attributes) || attributes.width <= 0 || attributes.height <= 0)
		return frame;
	// The server refuses this for a window that is unmapped or reaches past the screen's edge. The
	// error is noted and the frame comes back empty, which is why ScreenHolds matters to a
	// capture.
	XImage *image = XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
	XSync(display_, False);
	if (!image || g_x_failed)
	{
		if (image)
			XDestroyImage(image);
		return frame;
	}
	// The size is set only once the pixels are in hand, so a failed capture stays 0 by 0.
	frame.width = attributes.width;
	frame.height = attributes.height;
	frame.rgb.resize(static_cast<std::size_t>(frame.width) * frame.height * 3);
	uint8_t *out = frame.rgb.data();
	for (int y = 0; y < frame.height; y++)
		for (int x = 0; x < frame.width; x++)
		{
			const unsigned long pixel = XGetPixel(image, x, y);
			*out++ = Channel(pixel, image->red_mask);
			*out++ = Channel(pixel, image->green_mask);
			*out++ = Channel(pixel, image->blue_mask);
		}
	XDestroyImage(image);
	return frame;
}

bool XSession::ScreenHolds(int width, int height) const
{
	const int screen = DefaultScreen(display_);
	return DisplayWidth(display_, screen) >= width && DisplayHeight(display_, screen) >= height;
}

void XSession::Focus(unsigned long window)
{
	XRaiseWindow(display_, window);
	XSetInputFocus(display_, window, RevertToParent, CurrentTime);
	XSync(display_, False);
}

void XSession::Unfocus()
{
	// With the focus on None the server discards key events until a focus is set again.
	XSetInputFocus(display_, None, RevertToNone, CurrentTime);
	XSync(display_, False);
}

void XSession::Close(unsigned long window)
{
	XEvent event{};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	// With an empty event mask the event goes to the client that created the window. The server
	// closes nothing itself; the program decides.
	XSendEvent(display_, window, False, NoEventMask, &event);
	XSync(display_, False);
}

void XSession::Key(const std::string &name, bool down)
{
	const KeySym sym = XStringToKeysym(name.c_str());
	// A name that is no keysym, or one the keyboard map lacks, ends as code 0 and presses nothing,
	// without a report.
	const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
	if (!code)
		return;
	XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
	XSync(display_, False);
}

void XSession::KeyDown(const std::string &name)
{
	Key(name, true);
}

void XSession::KeyUp(const std::string &name)
{
	Key(name, false);
}

void XSession::KeyRepeat(bool on)
{
	// A setting of the server and not of this connection: it touches other clients and must be
	// turned back on.
	if (on)
		XAutoRepeatOn(display_);
	else
		XAutoRepeatOff(display_);
	XSync(display_, False);
}

void XSession::Tap(const std::string &name)
{
	KeyDown(name);
	// Held as a finger holds it: the game reads the press in a frame before the
	// release (a slower build's frames take longer: the hold stretches with them).
	std::this_thread::sleep_for(Scaled(std::chrono::milliseconds(40)));
	KeyUp(name);
}
