// A small library the dynamic-loading tests load by name.
extern "C"
{

    int tq_probe_counter = 7;

    int tq_probe_answer()
    {
        return 42;
    }
}
