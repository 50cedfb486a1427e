// Build flags of this desktop build, as hooks the pages read. Phone-build branches stay inactive.

/** The page runs in the desktop program. */
export function useIsDesktopApp(): boolean {
  return true;
}

/** The page runs as the app shell: the sign-in pages hide the public header, help and watch pages adapt. */
export function useIsAppShell(): boolean {
  return true;
}
