/* A libpulse-simple that lacks pa_simple_read, as a build of the library
 * without recording would. Every function playback looks up is here; none of
 * them reaches a sound server. pa_frame_size answers 7, which no real sample
 * format has, so a test can tell this library from the real one. */
#include <pulse/simple.h>

pa_simple *pa_simple_new(const char *server, const char *name, pa_stream_direction_t dir, const char *dev,
                         const char *stream_name, const pa_sample_spec *ss, const pa_channel_map *map,
                         const pa_buffer_attr *attr, int *error)
{
    (void)server, (void)name, (void)dir, (void)dev, (void)stream_name, (void)ss, (void)map, (void)attr;
    if (error)
        *error = 1;
    return 0;
}

int pa_simple_write(pa_simple *s, const void *data, size_t bytes, int *error)
{
    (void)s, (void)data, (void)bytes, (void)error;
    return -1;
}

int pa_simple_drain(pa_simple *s, int *error)
{
    (void)s, (void)error;
    return -1;
}

int pa_simple_flush(pa_simple *s, int *error)
{
    (void)s, (void)error;
    return -1;
}

pa_usec_t pa_simple_get_latency(pa_simple *s, int *error)
{
    (void)s, (void)error;
    return 0;
}

void pa_simple_free(pa_simple *s)
{
    (void)s;
}

int pa_sample_spec_valid(const pa_sample_spec *format)
{
    (void)format;
    return 1;
}

size_t pa_usec_to_bytes(pa_usec_t t, const pa_sample_spec *format)
{
    (void)t, (void)format;
    return 0;
}

size_t pa_frame_size(const pa_sample_spec *format)
{
    (void)format;
    return 7;
}
