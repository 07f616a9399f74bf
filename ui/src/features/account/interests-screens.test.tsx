import { onlineManager } from "@tanstack/react-query";
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, describe, expect, it } from "vitest";
import { renderApp, ServiceFailure, settledAt } from "../../../tests/app-harness";

const GENRES = ["Romance", "Fantasy", "Poetry", "History"];

afterEach(() => {
  toast.dismiss();
});

const chip = (name: string) => screen.getByRole("button", { name });

describe("the interests step", () => {
  it("sends the genres in the order first chosen, refreshes the interests, then opens /home", async () => {
    let selected: string[] = [];
    const { router, service } = await renderApp({
      entries: ["/interests-onboarding"],
      service: {
        "settings.interests": () => ({ all: GENRES, selected }),
        "settings.setInterests": (input) => {
          selected = (input as { genres: string[] }).genres;
          return null;
        },
      },
    });
    expect(screen.getByText("Step 2 of 2")).toBeInTheDocument();
    const save = await screen.findByRole("button", { name: "Save and continue" });
    expect(save).toBeDisabled();
    // Earlier choices are not shown: nothing starts pressed.
    for (const genre of GENRES) expect(chip(genre)).toHaveAttribute("aria-pressed", "false");

    fireEvent.click(chip("Poetry"));
    fireEvent.click(chip("Romance"));
    fireEvent.click(chip("Poetry"));
    fireEvent.click(chip("History"));
    fireEvent.click(chip("Poetry"));
    expect(save).toBeEnabled();
    const readsBefore = service.callsOf("settings.interests").length;
    fireEvent.click(save);
    await settledAt(router, "/home");
    expect(service.callsOf("settings.setInterests")).toEqual([
      { genres: ["Poetry", "Romance", "History"] },
    ]);
    expect(service.callsOf("settings.interests").length).toBeGreaterThan(readsBefore);
  });

  it("accepts more than twenty genres", async () => {
    const many = Array.from({ length: 22 }, (_, i) => `Genre ${i + 1}`);
    const { service } = await renderApp({
      entries: ["/interests-onboarding"],
      service: {
        "settings.interests": () => ({ all: many, selected: [] }),
        "settings.setInterests": () => new Promise(() => undefined),
      },
    });
    await screen.findByRole("button", { name: "Genre 1" });
    for (const genre of many) fireEvent.click(chip(genre));
    fireEvent.click(screen.getByRole("button", { name: "Save and continue" }));
    await waitFor(() =>
      expect(service.callsOf("settings.setInterests")).toEqual([{ genres: many }]),
    );
    expect(screen.getByRole("button", { name: "Saving…" })).toHaveAttribute("aria-busy", "true");
  });

  it("a failed save says so and leaves the step as it was", async () => {
    const { router } = await renderApp({
      entries: ["/interests-onboarding"],
      service: {
        "settings.interests": () => ({ all: GENRES, selected: [] }),
        "settings.setInterests": () => {
          throw new ServiceFailure(500, "down");
        },
      },
    });
    fireEvent.click(await screen.findByRole("button", { name: "Fantasy" }));
    fireEvent.click(screen.getByRole("button", { name: "Save and continue" }));
    expect(await screen.findByText("Couldn't save your interests")).toBeInTheDocument();
    expect(
      screen.getByText("Something went wrong on our side. Try again in a moment."),
    ).toBeInTheDocument();
    expect(screen.queryByText("down")).toBeNull();
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Save and continue" })).toBeEnabled(),
    );
    expect(chip("Fantasy")).toHaveAttribute("aria-pressed", "true");
    expect(router.state.location.pathname).toBe("/interests-onboarding");
  });
});

describe("the interests view", () => {
  function view(
    selected: string[],
    all = GENRES,
    extra: Record<string, (i: unknown) => unknown> = {},
  ) {
    let stored = selected;
    return renderApp({
      entries: ["/interests"],
      service: {
        "settings.interests": () => ({ all, selected: stored }),
        "settings.setInterests": (input) => {
          stored = (input as { genres: string[] }).genres;
          return null;
        },
        ...extra,
      },
    });
  }

  it("presses the followed genres and saves each click at once", async () => {
    const { service } = await view(["Fantasy"]);
    expect(
      screen.getByText("Pick genres you love — we'll tune your feed and Discover."),
    ).toBeInTheDocument();
    expect(chip("Fantasy")).toHaveAttribute("aria-pressed", "true");
    // Two clicks before either is drawn: the second builds on the first.
    fireEvent.click(chip("Poetry"));
    fireEvent.click(chip("Fantasy"));
    await waitFor(() => expect(chip("Poetry")).toHaveAttribute("aria-pressed", "true"));
    expect(chip("Fantasy")).toHaveAttribute("aria-pressed", "false");
    await waitFor(() =>
      expect(service.callsOf("settings.setInterests")).toEqual([
        { genres: ["Fantasy", "Poetry"] },
        { genres: ["Poetry"] },
      ]),
    );
  });

  it("keeps the last genre and says why, until the next click", async () => {
    const { service } = await view(["Fantasy"]);
    fireEvent.click(chip("Fantasy"));
    const why = "Keep at least one genre. Discover is built from the ones you follow.";
    expect(screen.getByText(why)).toBeInTheDocument();
    expect(chip("Fantasy")).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(chip("Romance"));
    expect(screen.queryByText(why)).toBeNull();
    await waitFor(() => expect(service.callsOf("settings.setInterests")).toHaveLength(1));
  });

  it("refuses a 21st genre", async () => {
    const all = Array.from({ length: 21 }, (_, i) => `G${i}`);
    const { service } = await view(all.slice(0, 20), all);
    fireEvent.click(chip("G20"));
    expect(
      screen.getByText("You can follow up to 20 genres. Untick one to add another."),
    ).toBeInTheDocument();
    expect(chip("G20")).toHaveAttribute("aria-pressed", "false");
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(service.callsOf("settings.setInterests")).toEqual([]);
  });

  it("a failed save says why in the interface's words, and puts the genre back", async () => {
    await view(["Fantasy"], GENRES, {
      "settings.setInterests": () => {
        throw new ServiceFailure(429, "rate limit: 10/min", "TOO_MANY_REQUESTS");
      },
    });
    fireEvent.click(chip("Poetry"));
    expect(await screen.findByText("Couldn't save that")).toBeInTheDocument();
    expect(
      screen.getByText("Too many tries at once. Wait a moment, then try again."),
    ).toBeInTheDocument();
    expect(screen.queryByText(/rate limit/)).toBeNull();
    await waitFor(() => expect(chip("Poetry")).toHaveAttribute("aria-pressed", "false"));
  });

  it("a change made offline shows at once, says it waits, and is sent once the network is back", async () => {
    const { service } = await view(["Fantasy"]);
    act(() => onlineManager.setOnline(false));
    try {
      fireEvent.click(chip("Poetry"));
      await waitFor(() => expect(chip("Poetry")).toHaveAttribute("aria-pressed", "true"));
      expect(screen.getByText(/Waiting for the network/)).toBeInTheDocument();
      await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
      expect(service.callsOf("settings.setInterests")).toEqual([]);
    } finally {
      act(() => onlineManager.setOnline(true));
    }
    await waitFor(() => expect(screen.queryByText(/Waiting for the network/)).toBeNull());
    await waitFor(() =>
      expect(service.callsOf("settings.setInterests")).toEqual([{ genres: ["Fantasy", "Poetry"] }]),
    );
    expect(chip("Poetry")).toHaveAttribute("aria-pressed", "true");
  });
});
