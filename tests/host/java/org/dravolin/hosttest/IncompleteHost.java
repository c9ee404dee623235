package org.dravolin.hosttest;

/**
 * A host class without any of the eight static methods: some names exist, but as instance
 * methods or with other signatures, so none of them may be called.
 */
public final class IncompleteHost {
    public static int touched;

    public void showAd() { touched++; }
    public static int hideAd() { touched++; return 0; }
    public static void submitScore(long score) { touched++; }
    public static void showShareImagePath(Object path) { touched++; }
    public static void openRatePage(String url) { touched++; }
}
