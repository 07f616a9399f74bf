import { Outlet } from "@tanstack/react-router";
import { OfflineBanner } from "@/components/offline-banner";
import type { ShellUser } from "./guards";
import { MAIN_SCROLL_ID } from "./main-scroll";
import { MINI_PLAYER_RESERVE_PX, useMiniPlayer } from "./mini-player-slot";
import { NavRail } from "./nav-rail";
import { PolicyGate } from "./policy-gate";
import { useFullWindow } from "./route-meta";

export { MAIN_SCROLL_ID };

/**
 * The signed-in layout: the rail (hidden on full-window screens), then the content column with
 * the offline banner, the main scroll area holding the policy gate around the screen, and the
 * floating mini player.
 */
export function SignedInLayout({ user }: { user: Pick<ShellUser, "name" | "image"> | null }) {
  const fullWindow = useFullWindow();
  const { View: MiniPlayer, visible } = useMiniPlayer();
  const reserve = MiniPlayer && visible ? MINI_PLAYER_RESERVE_PX : 0;
  return (
    <div className="flex h-full min-h-0">
      {!fullWindow && <NavRail user={user} />}
      <div className="relative flex min-w-0 flex-1 flex-col">
        <OfflineBanner />
        <main
          id={MAIN_SCROLL_ID}
          data-scroll-restoration-id={MAIN_SCROLL_ID}
          className="min-h-0 flex-1 overflow-y-auto"
          style={reserve ? { paddingBottom: reserve } : undefined}
        >
          <PolicyGate>
            <Outlet />
          </PolicyGate>
        </main>
        {MiniPlayer && (
          <div className="pointer-events-none absolute inset-x-0 bottom-0 z-20 flex justify-center p-3 [&>*]:pointer-events-auto">
            <MiniPlayer />
          </div>
        )}
      </div>
    </div>
  );
}
