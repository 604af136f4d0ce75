// Stand-in until the editor lands.
