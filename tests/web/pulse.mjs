// A PulseAudio server of the test's own: its own runtime folder and socket,
// one null sink as the default output, so a headless browser has a sound
// device (and its monitor can be recorded) without touching anyone else's.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function startPulse() {
  const dir = mkdtempSync(join(tmpdir(), 'quillmoor-pulse-'));
  const socket = join(dir, 'native');
  const daemon = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '--disable-shm=yes', '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    '-L', 'module-null-sink sink_name=quillmoor', '-L', 'module-always-sink'],
  { env: { ...process.env, XDG_RUNTIME_DIR: dir, HOME: dir }, stdio: 'ignore' });
  const until = Date.now() + 10000;
  while (!existsSync(socket)) {
    if (Date.now() > until || daemon.exitCode !== null)
      throw new Error('pulseaudio did not start');
    await new Promise(done => setTimeout(done, 50));
  }
  return {
    server: 'unix:' + socket,
    monitor: 'quillmoor.monitor',
    stop() {
      daemon.kill();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
