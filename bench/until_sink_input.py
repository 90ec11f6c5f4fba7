#!/usr/bin/env python3
"""Runs a player until the sound server plays a new stream of it, and ends there: the whole process
time of this wrapper is the player's time from start to audio, measured the same way for any player
(it needs no line of the player's own). A stream counts once it is playing audio: not corked, and
with samples written into its buffer; a stream only opened (a probe of the device, a stream that
waits for its first samples) does not. Asks the server PULSE_SERVER names for its playback streams
every 10 ms over one connection of libpulse's own (starting a pactl for each look cost as much CPU
as the player being timed). The player is left running in the wrapper's process group for whoever
started the wrapper to end (a timing harness ends the group), so that the player's own shutdown
stays out of the time. Exit status 0 when audio came, 1 when the player ended first, 2 when none
came within the time-out (seconds, default 30; the player is then ended), 3 when the sound server
cannot be reached.

  bench/until_sink_input.py [--timeout S] COMMAND [ARG ...]
"""
import ctypes, subprocess, sys, time
from ctypes import POINTER, Structure, c_char_p, c_int, c_uint8, c_uint32, c_uint64, c_void_p

CHANNELS_MAX = 32


class SampleSpec(Structure):
    _fields_ = [("format", c_int), ("rate", c_uint32), ("channels", c_uint8)]


class ChannelMap(Structure):
    _fields_ = [("channels", c_uint8), ("map", c_int * CHANNELS_MAX)]


class CVolume(Structure):
    _fields_ = [("channels", c_uint8), ("values", c_uint32 * CHANNELS_MAX)]


class SinkInputInfo(Structure):  # pa_sink_input_info
    _fields_ = [("index", c_uint32), ("name", c_char_p), ("owner_module", c_uint32), ("client", c_uint32),
                ("sink", c_uint32), ("sample_spec", SampleSpec), ("channel_map", ChannelMap),
                ("volume", CVolume), ("buffer_usec", c_uint64), ("sink_usec", c_uint64),
                ("resample_method", c_char_p), ("driver", c_char_p), ("mute", c_int), ("proplist", c_void_p),
                ("corked", c_int), ("has_volume", c_int), ("volume_writable", c_int), ("format", c_void_p)]


InfoCallback = ctypes.CFUNCTYPE(None, c_void_p, POINTER(SinkInputInfo), c_int, c_void_p)
CONTEXT_READY, CONTEXT_FAILED, CONTEXT_TERMINATED = 4, 5, 6
OPERATION_RUNNING = 0


class SoundServer:
    def __init__(self):
        pa = ctypes.CDLL("libpulse.so.0")
        for name in ("pa_mainloop_new", "pa_mainloop_get_api", "pa_context_new",
                     "pa_context_get_sink_input_info_list"):
            getattr(pa, name).restype = c_void_p
        pa.pa_mainloop_get_api.argtypes = [c_void_p]
        pa.pa_context_new.argtypes = [c_void_p, c_char_p]
        pa.pa_context_connect.argtypes = [c_void_p, c_char_p, c_int, c_void_p]
        pa.pa_context_get_state.argtypes = [c_void_p]
        pa.pa_context_get_sink_input_info_list.argtypes = [c_void_p, InfoCallback, c_void_p]
        pa.pa_operation_get_state.argtypes = [c_void_p]
        pa.pa_operation_unref.argtypes = [c_void_p]
        pa.pa_mainloop_iterate.argtypes = [c_void_p, c_int, c_void_p]
        self.pa = pa
        self.loop = pa.pa_mainloop_new()
        self.context = pa.pa_context_new(pa.pa_mainloop_get_api(self.loop), b"until-sink-input")
        if pa.pa_context_connect(self.context, None, 0, None) < 0:
            raise ConnectionError("no sound server")
        while (state := pa.pa_context_get_state(self.context)) != CONTEXT_READY:
            if state in (CONTEXT_FAILED, CONTEXT_TERMINATED):
                raise ConnectionError("no sound server")
            pa.pa_mainloop_iterate(self.loop, 1, None)
        self.found = []
        self.callback = InfoCallback(self._collect)  # kept: libpulse calls it later

    def _collect(self, _context, info, eol, _userdata):
        if not eol and info:
            stream = info.contents
            self.found.append((stream.index, not stream.corked and stream.buffer_usec > 0))

    def streams(self):
        """(index, playing audio) for each playback stream."""
        self.found = []
        op = self.pa.pa_context_get_sink_input_info_list(self.context, self.callback, None)
        while op and self.pa.pa_operation_get_state(op) == OPERATION_RUNNING:
            self.pa.pa_mainloop_iterate(self.loop, 1, None)
        if op:
            self.pa.pa_operation_unref(op)
        return self.found


def main():
    args = sys.argv[1:]
    limit = 30.0
    if args[:1] == ["--timeout"]:
        limit, args = float(args[1]), args[2:]
    try:
        server = SoundServer()
    except ConnectionError as error:
        print(f"until_sink_input: {error}", file=sys.stderr)
        return 3
    before = {index for index, _ in server.streams()}  # a stream left by an earlier run does not count
    child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if any(playing and index not in before for index, playing in server.streams()):
            return 0
        if child.poll() is not None:
            return 1
        time.sleep(0.01)
    child.kill()
    return 2


if __name__ == "__main__":
    sys.exit(main())
