import { describe, expect, it } from "vitest";
import { backFallback, isTabRootPath, isTopLevelPath, sectionOf } from "./sections";

describe("sections", () => {
  it.each([
    ["/home", "home"],
    ["/hashtag/books", "home"],
    ["/find-people", "discover"],
    ["/collection/new", "discover"],
    ["/read/c1", "library"],
    ["/club-members/k1", "messages"],
    ["/create-club", "messages"],
    ["/u/ada", "profile"],
    ["/reading-activity", "profile"],
    ["/muted", "settings"],
    ["/appearance-settings", "settings"],
    ["/bookmarks", "bookmarks"],
    ["/help", "help"],
    ["/about/", "about"],
    ["/", null],
    ["/sign-in", null],
    ["/clubs", null],
  ])("%s belongs to %s", (path, section) => {
    expect(sectionOf(path)).toBe(section);
  });

  it.each([
    ["/home", true, true],
    ["/profile//", true, true],
    ["/settings", true, false],
    ["/about", true, false],
    ["/", false, false],
    ["/home/x", false, false],
    ["/account", false, false],
  ])("%s: top-level %s, tab root %s", (path, topLevel, tabRoot) => {
    expect(isTopLevelPath(path)).toBe(topLevel);
    expect(isTabRootPath(path)).toBe(tabRoot);
  });

  it.each([
    ["/club/abc", "/messages"],
    ["/account", "/settings"],
    ["/shelf/s1", "/library"],
    ["/get-app", "/home"],
  ])("back from %s without history goes to %s", (path, target) => {
    expect(backFallback(path)).toBe(target);
  });
});
