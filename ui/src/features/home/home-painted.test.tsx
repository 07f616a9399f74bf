import { IsRestoringProvider, QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HOME_PAINTED_MARK, useHomePaintedMark } from "./home-painted";

function Home() {
  useHomePaintedMark();
  return <p>home</p>;
}

function view(restoring: boolean) {
  return (
    <QueryClientProvider client={new QueryClient()}>
      <IsRestoringProvider value={restoring}>
        <Home />
      </IsRestoringProvider>
    </QueryClientProvider>
  );
}

const marks = () => performance.getEntriesByName(HOME_PAINTED_MARK);

/** Runs the pending animation frame and the timeout it queued. */
async function nextPaint() {
  await act(async () => {
    await vi.advanceTimersToNextFrame();
    await vi.runOnlyPendingTimersAsync();
  });
}

describe("home painted mark", () => {
  beforeEach(() => {
    vi.useFakeTimers({
      toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"],
    });
    performance.clearMarks();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("waits for the cache restore, then marks once after the next frame", async () => {
    const { rerender } = render(view(true));
    await nextPaint();
    expect(marks()).toHaveLength(0);

    rerender(view(false));
    expect(marks()).toHaveLength(0); // not before the frame is drawn
    await nextPaint();
    expect(marks()).toHaveLength(1);
  });

  it("is set only once per page load, even when home is shown again", async () => {
    const first = render(view(false));
    await nextPaint();
    first.unmount();
    render(view(false));
    await nextPaint();
    expect(marks()).toHaveLength(1);
  });

  it("is not set when the home screen goes away before its frame", async () => {
    const { unmount } = render(view(false));
    unmount();
    await nextPaint();
    expect(marks()).toHaveLength(0);
  });
});
