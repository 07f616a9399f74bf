import { act, fireEvent, render, screen } from "@testing-library/react";
import { I18nextProvider } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import { GenreChips } from "@/features/account/genre-chips";
import { changeLanguage, i18n } from "@/lib/i18n";
import { genreKey, genreName } from "./genre-names";

afterEach(async () => {
  await act(() => changeLanguage("en"));
  window.localStorage.clear();
});

describe("genre names", () => {
  it.each([
    // service name, key, English, Arabic, Hausa
    ["Literary", "genres.literary", "Literary", "أدبي", "Adabi"],
    ["Non-fiction", "genres.nonFiction", "Non-fiction", "غير خيالي", "Labaran gaskiya"],
    ["  folktales ", "genres.folktales", "Folktales", "حكايات شعبية", "Tatsuniyoyi"],
    ["CHILDREN", "genres.children", "Children", "أطفال", "Yara"],
  ])("%j is a known genre (%s)", async (name, key, en, ar, ha) => {
    expect(genreKey(name)).toBe(key);
    expect(genreName(i18n.t, name)).toBe(en);
    await changeLanguage("ar");
    expect(genreName(i18n.t, name)).toBe(ar);
    await changeLanguage("ha");
    expect(genreName(i18n.t, name)).toBe(ha);
  });

  it.each(["Afrofuturism", "", "constructor", "Non fiction"])(
    "%j is not known and shows as the service wrote it",
    async (name) => {
      expect(genreKey(name)).toBeNull();
      await changeLanguage("ar");
      expect(genreName(i18n.t, name)).toBe(name);
    },
  );

  it("every seeded genre has its own text in every language", async () => {
    const seeded = [
      "Literary",
      "Poetry",
      "Mystery",
      "Romance",
      "Adventure",
      "Folktales",
      "Non-fiction",
      "Science",
      "Historical",
      "Children",
    ];
    for (const language of ["ar", "ha", "ig", "yo", "sw", "zu"] as const) {
      await changeLanguage(language);
      const names = seeded.map((name) => genreName(i18n.t, name));
      // Translated (not the English fallback) and no two genres sharing a name.
      expect(
        names.filter((shown, i) => shown === seeded[i]),
        language,
      ).toEqual([]);
      expect(new Set(names).size, language).toBe(seeded.length);
    }
  });
});

describe("genre chips", () => {
  it("show translated names but hand the service's names to the screen", async () => {
    await act(() => changeLanguage("ar"));
    const toggled = vi.fn();
    const asked: string[] = [];
    render(
      <I18nextProvider i18n={i18n}>
        <GenreChips
          label="genres"
          genres={["Non-fiction", "Afrofuturism"]}
          isChosen={(genre) => {
            asked.push(genre);
            return genre === "Non-fiction";
          }}
          onToggle={toggled}
        />
      </I18nextProvider>,
    );
    const known = screen.getByRole("button", { name: "غير خيالي" });
    expect(known).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(known);
    fireEvent.click(screen.getByRole("button", { name: "Afrofuturism" }));
    expect(toggled.mock.calls).toEqual([["Non-fiction"], ["Afrofuturism"]]);
    expect(new Set(asked)).toEqual(new Set(["Non-fiction", "Afrofuturism"]));

    await act(() => changeLanguage("sw"));
    expect(screen.getByRole("button", { name: "Yasiyo ya kubuni" })).toBeInTheDocument();
  });
});
